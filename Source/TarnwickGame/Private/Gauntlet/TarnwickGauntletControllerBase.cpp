#include "Gauntlet/TarnwickGauntletControllerBase.h"

#include "Engine/GameInstance.h"
#include "LoadingScreenManager.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickGauntletStateTest)
    .Event("ReceiveBeginTest", &ThisClass::ReceiveBeginTest_Implementation, FUNC_None);

IMPLEMENT_CLASS(UTarnwickGauntletControllerBase)
    .Property("Test", &ThisClass::Test, CPF_BlueprintVisible)
    .Function("OnLoadingScreenVisibilityChanged", &ThisClass::OnLoadingScreenVisibilityChanged, FUNC_BlueprintCallable, {"bVisible"});

void UTarnwickGauntletStateTest::ReceiveBeginTest()
{
    ProcessEventWithArgs(this, TEXT("ReceiveBeginTest"));
}

void UTarnwickGauntletControllerBase::OnInit(UGameInstance* InGameInstance)
{
    GameInstance = InGameInstance;
    ULoadingScreenManager* Manager = InGameInstance ? InGameInstance->GetSubsystem<ULoadingScreenManager>() : nullptr;
    if (!Manager)
    {
        UE_LOG(LogRZGauntlet, Warning, TEXT("No loading screen manager: the test waits to be begun."));
        return;
    }
    Manager->OnLoadingScreenVisibilityChangedDelegate().AddUObject(this, &ThisClass::OnLoadingScreenVisibilityChanged);
}

void UTarnwickGauntletControllerBase::OnLoadingScreenVisibilityChanged(bool bVisible)
{
    if (bVisible) return;
    UGameInstance* Instance = GameInstance.Get();
    ULoadingScreenManager* Manager = Instance ? Instance->GetSubsystem<ULoadingScreenManager>() : nullptr;
    if (!Manager) return;
    if (Test)
    {
        Test->MarkStarted();
        Test->ReceiveBeginTest();
    }
    // The test begins once: the first time the loading screen goes away.
    Manager->OnLoadingScreenVisibilityChangedDelegate().RemoveAll(this);
}

void UTarnwickGauntletControllerBase::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UTarnwickGauntletControllerBase* This = static_cast<UTarnwickGauntletControllerBase*>(InThis);
    Collector.AddReferencedObject(This->Test, This);
    Super::AddReferencedObjects(InThis, Collector);
}
