#pragma once

// A module's object: created by the module manager from its registered factory when the
// module is loaded by name. Default modules do nothing at start-up or shut-down.
class IModuleInterface
{
public:
    virtual ~IModuleInterface() = default;
    virtual void StartupModule() {}
    virtual void ShutdownModule() {}
    virtual bool IsGameModule() const { return false; }
    virtual bool SupportsDynamicReloading() { return true; }
};

class FDefaultModuleImpl : public IModuleInterface
{
};

class FDefaultGameModuleImpl : public FDefaultModuleImpl
{
public:
    bool IsGameModule() const override { return true; }
};
