// The descriptor table as it stands, before any mode switch.
#pragma once

#include "messages/TC65Consts.h"

#include <array>

extern const std::array<TParamDescRec, kParamCount> kParamDescTable;
