#include "CommonInputSettings.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonInputSettings);

void UCommonInputSettings::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UCommonInputSettings* This = static_cast<UCommonInputSettings*>(InThis);
    Collector.AddReferencedObject(This->DefaultClickAction.DataTable, This);
    Collector.AddReferencedObject(This->DefaultBackAction.DataTable, This);
    Super::AddReferencedObjects(InThis, Collector);
}
