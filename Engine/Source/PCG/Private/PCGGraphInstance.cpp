/*
 * Keeps a list of named, typed parameter values beside a graph reference and announces parameter
 * changes through a delegate. A property's type is fixed when AddProperty creates it; Set only
 * swaps in a value of the same type. The graph and any objects stored as values are reported to
 * the garbage collector.
 */
#include "PCGGraphInstance.h"

#include "PCGGraph.h"
#include "UObject/GCObject.h"
#include "UObject/ReflectionBuilder.h"

EPropertyBagResult FInstancedPropertyBag::AddProperty(FName Name, FValue Value)
{
    // Names are unique; a second add leaves the first value untouched.
    if (Find(Name)) return EPropertyBagResult::DuplicatedValue;
    Properties.push_back(FProperty{Name, MoveTemp(Value)});
    return EPropertyBagResult::Success;
}

EPropertyBagResult FInstancedPropertyBag::Set(FName Name, FValue Value)
{
    // Find is const, so the cast restores write access to an element this bag owns.
    FProperty* Property = const_cast<FProperty*>(Find(Name));
    if (!Property) return EPropertyBagResult::PropertyNotFound;
    // index() tells which alternative the variant holds. A different one is refused and the old
    // value stays.
    if (Property->Value.index() != Value.index()) return EPropertyBagResult::TypeMismatch;
    Property->Value = MoveTemp(Value);
    return EPropertyBagResult::Success;
}

const FInstancedPropertyBag::FProperty* FInstancedPropertyBag::Find(FName Name) const
{
    for (const FProperty& Property : Properties)
    {
        if (Property.Name == Name) return &Property;
    }
    return nullptr;
}

void FInstancedPropertyBag::AddReferencedObjects(FReferenceCollector& Collector, const UObject* Referencer)
{
    for (FProperty& Property : Properties)
    {
        // get_if gives null for values that hold no object pointer, so those are passed over.
        if (TObjectPtr<UObject>* Object = std::get_if<TObjectPtr<UObject>>(&Property.Value)) Collector.AddReferencedObject(*Object, Referencer);
    }
}

void UPCGGraphInstance::OnGraphParametersChanged(EPCGGraphParameterEvent ChangeType, FName ChangedPropertyName)
{
    OnGraphParametersChangedDelegate.Broadcast(this, ChangeType, ChangedPropertyName);
}

void UPCGGraphInstance::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UPCGGraphInstance* This = static_cast<UPCGGraphInstance*>(InThis);
    Collector.AddReferencedObject(This->Graph, This);
    This->ParametersOverrides.AddReferencedObjects(Collector, This);
    Super::AddReferencedObjects(InThis, Collector);
}

IMPLEMENT_ENUM(EPropertyBagResult)
    .Value("Success", EPropertyBagResult::Success)
    .Value("TypeMismatch", EPropertyBagResult::TypeMismatch)
    .Value("OutOfBounds", EPropertyBagResult::OutOfBounds)
    .Value("PropertyNotFound", EPropertyBagResult::PropertyNotFound)
    .Value("DuplicatedValue", EPropertyBagResult::DuplicatedValue);
IMPLEMENT_ENUM(EPCGGraphParameterEvent)
    .Value("GraphChanged", EPCGGraphParameterEvent::GraphChanged)
    .Value("ValueModifiedLocally", EPCGGraphParameterEvent::ValueModifiedLocally);
IMPLEMENT_CLASS(UPCGGraphInstance).Property("Graph", &ThisClass::Graph, CPF_Edit);
