// Every call a client might make on a type library that loaded, and on each of its types: what
// the damaged-library tests and the type library fuzz target run over whatever the reader accepts.
#pragma once

#include "oaidl.h"

namespace kodrin::test {

void WalkTypeLib(ITypeLib* lib);

} // namespace kodrin::test
