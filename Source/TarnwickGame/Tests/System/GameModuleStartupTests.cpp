// What the game module does at its start-up beyond wiring the areas: the graphics adapter's rule
// on hardware ray tracing.

#include "HAL/IConsoleManager.h"
#include "Rendering/RenderingPlatform.h"
#include "TarnwickGameModule.h"

#include <gtest/gtest.h>

namespace
{
// Puts a variable's value and priority back as they were.
struct FKeptVariable
{
    explicit FKeptVariable(IConsoleVariable* InVariable) : Variable(InVariable), Value(InVariable->GetString()), SetBy(InVariable->GetSetBy()) {}
    ~FKeptVariable()
    {
        Variable->SetFlags((Variable->GetFlags() & ~ECVF_SetByMask) | ECVF_SetByConstructor);
        Variable->Set(*Value, SetBy);
    }
    FKeptVariable(const FKeptVariable&) = delete;
    FKeptVariable& operator=(const FKeptVariable&) = delete;

    IConsoleVariable* Variable;
    FString Value;
    EConsoleVariableFlags SetBy;
};
}

// Starting the module on an AMD adapter turns hardware ray tracing off at code priority; on
// another adapter it leaves the variables alone. The module's other start-up work only binds
// hooks again, so starting a second instance is harmless.
TEST(GameModuleStartup, AnAMDAdapterTurnsHardwareRayTracingOffWhenTheModuleStarts)
{
    IConsoleVariable* RayTracing = IConsoleManager::Get().FindConsoleVariable(TEXT("r.RayTracing.Enable"));
    ASSERT_NE(RayTracing, nullptr);
    const bool bOwnLumen = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Lumen.HardwareRayTracing")) == nullptr;
    IConsoleVariable* Lumen = bOwnLumen ? IConsoleManager::Get().RegisterConsoleVariable(TEXT("r.Lumen.HardwareRayTracing"), 1, TEXT("test"))
                                        : IConsoleManager::Get().FindConsoleVariable(TEXT("r.Lumen.HardwareRayTracing"));
    const FString Vendor = GRHIVendorName;
    {
        const FKeptVariable KeptRayTracing(RayTracing);
        const FKeptVariable KeptLumen(Lumen);
        struct FCase
        {
            const TCHAR* Vendor;
            int32 Expected;
            EConsoleVariableFlags SetBy;
        };
        const FCase Cases[] = {{TEXT("NVIDIA"), 1, ECVF_SetByConstructor},
                               {TEXT(""), 1, ECVF_SetByConstructor},
                               {TEXT("AMD"), 0, ECVF_SetByCode},
                               {TEXT("Advanced Micro Devices, Inc. (amd)"), 0, ECVF_SetByCode}};
        for (const FCase& Case : Cases)
        {
            SCOPED_TRACE(Case.Vendor);
            RayTracing->SetFlags((RayTracing->GetFlags() & ~ECVF_SetByMask) | ECVF_SetByConstructor);
            Lumen->SetFlags((Lumen->GetFlags() & ~ECVF_SetByMask) | ECVF_SetByConstructor);
            RayTracing->Set(TEXT("1"), ECVF_SetByConstructor);
            Lumen->Set(TEXT("1"), ECVF_SetByConstructor);
            GRHIVendorName = Case.Vendor;
            FTarnwickGameModule Module;
            Module.StartupModule();
            EXPECT_EQ(RayTracing->GetInt(), Case.Expected);
            EXPECT_EQ(Lumen->GetInt(), Case.Expected);
            EXPECT_EQ(RayTracing->GetSetBy(), Case.SetBy);
        }
    }
    GRHIVendorName = Vendor;
    if (bOwnLumen) IConsoleManager::Get().UnregisterConsoleObject(Lumen, false);
}
