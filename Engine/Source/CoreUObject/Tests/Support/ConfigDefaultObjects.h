#pragma once

#include "UObject/Class.h"
#include "UObject/ObjectMacros.h"

// The engine makes the default object of every class that reads a configuration file when it
// starts, under the project's own configuration, and keeps it. A test that points the project at a
// temporary folder calls this first: a default object first asked for while the project is moved
// would otherwise read the temporary folder's (empty) configuration and keep it for every test
// after.
inline void MakeConfigDefaultObjects()
{
    TArray<UClass*> Classes;
    GetDerivedClasses(UObject::StaticClass(), Classes, true);
    for (UClass* Class : Classes)
    {
        if (Class->HasAnyClassFlags(CLASS_Config) && !Class->HasAnyClassFlags(CLASS_Abstract)) Class->GetDefaultObject();
    }
}
