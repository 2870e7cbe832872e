// OLE Automation dates for oleaut32's own sources.
#pragma once

#include "oleauto.h"

namespace kodrin::oleaut {

// The range of DATE: 1 January 100 to 31 December 9999.
inline constexpr double kMinDate = -657434.0;
inline constexpr double kMaxDate = 2958465.999994213;

// The civil time a DATE stands for, to the nearest second.
bool DateToSystemTime(DATE date, SYSTEMTIME& out);

} // namespace kodrin::oleaut
