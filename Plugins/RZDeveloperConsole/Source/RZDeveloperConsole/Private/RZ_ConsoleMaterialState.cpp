/*
 * Reads one scalar of a material parameter collection in the context's world and hands the context
 * the current value and the default, or a text saying why there is none.
 */
#include "RZ_ConsoleMaterialState.h"

#include "Engine/World.h"
#include "Materials/MaterialParameterCollection.h"
#include "RZ_ConsoleStateBuilder.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_CLASS(URZ_ConsoleMaterialState)
    .Function("ReadScalar", &ThisClass::ReadScalar, FUNC_Static | FUNC_BlueprintCallable, {"Context", "Collection", "Parameter"});

void URZ_ConsoleMaterialState::ReadScalar(URZ_ConsoleStateContext* Context, UMaterialParameterCollection* Collection, FName Parameter)
{
    // Every failure below is reported through the context, so without one there is nothing to do
    // but return.
    if (!Context) return;
    const UWorld* World = Context->GetWorld();
    if (!IsValid(Collection) || !World)
    {
        Context->Unavailable(TEXT("No loaded material collection or world."));
        return;
    }
    // The name is looked up before the value is read, so an unknown name gets its own message and
    // the default is at hand for both uses below.
    const FCollectionScalarParameter* Scalar = Collection->GetScalarParameterByName(Parameter);
    if (!Scalar)
    {
        Context->Unavailable(TEXT("The material collection has no matching scalar."));
        return;
    }
    // The collection keeps each world's values (its default until the world sets one).
    float Value = Scalar->DefaultValue;
    if (!Collection->GetWorldScalarValue(World, Parameter, Value))
    {
        Context->Unavailable(TEXT("Material scalar could not be read."));
        return;
    }
    Context->Number(Value);
    Context->DefaultNumber(Scalar->DefaultValue);
}
