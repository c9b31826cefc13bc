// What a host shows of VARNOK's five parameters besides their numbers: the
// units and the labels of the steps (the Frequency steps' corner
// frequencies, the Oversampling modes, Bypass off and on), made once from
// VARNOKDescription for every format that names them.
#pragma once

#include "framework/ParamText.h"

// One entry per parameter, in parameter order (VARNOK::EParams).
const ParamTexts* VARNOKParamTexts();
