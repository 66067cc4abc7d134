// The base of the helper classes whose operations are all static (TString, TFileCL, ...). No
// instance of any of them is made; the class reference gives the name that messages begin with.
#pragma once

#include "platform/rtl/Object.h"

class TBaseCL : public TObject {
    VELMORA_CLASS(TBaseCL, TObject)
protected:
    TBaseCL() = default;
};
