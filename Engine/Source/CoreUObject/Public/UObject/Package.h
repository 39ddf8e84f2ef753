#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_PACKAGE_H
#define TW_COREUOBJECT_PACKAGE_H

#include "UObject/Class.h"

// The outermost object: "/Script/<Module>" for native types, "/Engine/Transient" for the transient
// package, "/Game/..." for assets.
class UPackage : public UObject
{
    DECLARE_CLASS(UPackage, UObject)

public:
    UPackage() = default;

    bool IsDirty() const { return bDirty; }
    void SetDirtyFlag(bool bIsDirty) { bDirty = bIsDirty; }
    void MarkPackageDirty() { bDirty = true; }
    bool IsScriptPackage() const { return GetName().StartsWith(TEXT("/Script/")); }

private:
    bool bDirty = false;
};

// The "/Script/<ModuleName>" package, made on first use.
UPackage* FindOrCreateScriptPackage(const TCHAR* ModuleName);

#endif
