// The time zones the tool dates imported entries by: the system's own.
#pragma once

#include <memory>

#include "data/exchange/TimeZones.h"

std::unique_ptr<TimeZones> SystemTimeZones();
