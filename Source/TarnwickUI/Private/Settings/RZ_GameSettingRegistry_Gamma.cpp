// The gamma collection of the settings registry: the machine's display gamma alone, read and written
// through the local settings ("GetLocalSettings"), editable by anyone.

#include "GameSettingCollection.h"
#include "GameSettingValueScalar.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "UI/RZ_GameSettingRegistry.h"
#include "UObject/UObjectGlobals.h"

UGameSettingCollection* URZ_GameSettingRegistry::InitializeGammaSettings(ULocalPlayer* InLocalPlayer)
{
    UGameSettingCollection* Gamma = NewObject<UGameSettingCollection>(this);
    Gamma->SetDevName(FName(TEXT("GammaCollection")));
    Gamma->SetDisplayName(GetSettingsText(TEXT("MENU_Settings_Section_GammaCollection")));
    Gamma->Initialize(InLocalPlayer);

    UGameSettingValueScalarDynamic* DisplayGamma = NewObject<UGameSettingValueScalarDynamic>(this);
    DisplayGamma->SetDevName(FName(TEXT("DisplayGamma")));
    DisplayGamma->SetDisplayName(GetSettingsText(TEXT("MENU_Settings_Option_Gamma")));
    DisplayGamma->SetDescriptionRich(GetSettingsText(TEXT("MENU_Settings_Option_Gamma_Description")));
    DisplayGamma->SetDynamicGetter(MakeSettingPath({TEXT("GetLocalSettings"), TEXT("GetDisplayGamma")}));
    DisplayGamma->SetDynamicSetter(MakeSettingPath({TEXT("GetLocalSettings"), TEXT("SetDisplayGamma")}));
    DisplayGamma->SetDefaultValue(GetDefault<UTarnwickSettingsLocal>()->GetDisplayGamma());
    DisplayGamma->SetSourceRangeAndStep(1.8, 2.6, 0.05);
    DisplayGamma->SetDisplayFormat(&UGameSettingValueScalarDynamic::TwoDecimalsFormat);
    DisplayGamma->Initialize(InLocalPlayer);
    Gamma->AddSetting(DisplayGamma);
    return Gamma;
}
