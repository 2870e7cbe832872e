// The calling thread's COM state, for ole32's own sources.
#pragma once

namespace kodrin::com {

bool ThreadHasApartment();

} // namespace kodrin::com
