#include "UObject/NoExportTypes.h"

IMPLEMENT_STRUCT(FGuid)
    .Property("A", &FGuid::A, CPF_SaveGame | CPF_Edit)
    .Property("B", &FGuid::B, CPF_SaveGame | CPF_Edit)
    .Property("C", &FGuid::C, CPF_SaveGame | CPF_Edit)
    .Property("D", &FGuid::D, CPF_SaveGame | CPF_Edit);
