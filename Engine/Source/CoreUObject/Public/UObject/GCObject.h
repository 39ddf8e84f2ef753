#include "UObject/Object.h"

#ifndef TW_COREUOBJECT_GCOBJECT_H
#define TW_COREUOBJECT_GCOBJECT_H

#include "UObject/ObjectPtr.h"

#include <type_traits>

class FProperty;

// Receives the strong object references that something holds. The collector marks them; other
// visitors (duplication) may rewrite them. A reference to an object marked as garbage is set to
// null by the collector.
class FReferenceCollector
{
public:
    virtual ~FReferenceCollector() = default;

    virtual void HandleObjectReference(UObject*& Object, const UObject* ReferencingObject, const FProperty* ReferencingProperty) = 0;

    void AddReferencedObject(UObject*& Object, const UObject* ReferencingObject = nullptr, const FProperty* ReferencingProperty = nullptr)
    {
        HandleObjectReference(Object, ReferencingObject, ReferencingProperty);
    }
    template <typename T>
        requires(!std::is_same_v<std::remove_cv_t<T>, UObject>)
    void AddReferencedObject(T*& Object, const UObject* ReferencingObject = nullptr, const FProperty* ReferencingProperty = nullptr)
    {
        HandleObjectReference(*reinterpret_cast<UObject**>(&Object), ReferencingObject, ReferencingProperty);
    }
    template <typename T>
    void AddReferencedObject(TObjectPtr<T>& Object, const UObject* ReferencingObject = nullptr, const FProperty* ReferencingProperty = nullptr)
    {
        HandleObjectReference(*reinterpret_cast<UObject**>(&Object), ReferencingObject, ReferencingProperty);
    }
    // A reference that must not be cleared (the holder cannot take a null).
    template <typename T>
    void AddStableReference(T** Object)
    {
        UObject* Copy = *Object;
        HandleObjectReference(Copy, nullptr, nullptr);
    }
    // Every pointer element of an array or set, or every pointer key and value of a map. A set
    // element or map key that the collector clears (its object is gone) takes its entry with it;
    // a cleared array element or map value stays, as null.
    template <typename ContainerType>
        requires requires(ContainerType& C) { C.begin(); }
    void AddReferencedObjects(ContainerType& Container, const UObject* ReferencingObject = nullptr)
    {
        if constexpr (requires { Container.Rehash(); Container.CreateIterator().RemoveCurrent(); })
        {
            bool bKeyChanged = false;
            for (auto It = Container.CreateIterator(); It; ++It)
            {
                auto& Element = *It;
                using FElement = std::remove_cvref_t<decltype(Element)>;
                if constexpr (std::is_pointer_v<FElement> || TIsTObjectPtr<FElement>::value)
                {
                    if (AddKeyReference(const_cast<FElement&>(Element), ReferencingObject, bKeyChanged)) It.RemoveCurrent();
                }
                else
                {
                    using FKey = std::remove_cvref_t<decltype(Element.Key)>;
                    using FValue = std::remove_cvref_t<decltype(Element.Value)>;
                    if constexpr (std::is_pointer_v<FKey> || TIsTObjectPtr<FKey>::value)
                    {
                        if (AddKeyReference(const_cast<FKey&>(Element.Key), ReferencingObject, bKeyChanged))
                        {
                            It.RemoveCurrent();
                            continue;
                        }
                    }
                    if constexpr (std::is_pointer_v<FValue> || TIsTObjectPtr<FValue>::value) AddReferencedObject(Element.Value, ReferencingObject);
                }
            }
            // Keys pointed elsewhere (a duplication's remap) are hashed again.
            if (bKeyChanged) Container.Rehash();
        }
        else
        {
            for (auto& Element : Container)
            {
                using FElement = std::remove_cvref_t<decltype(Element)>;
                if constexpr (std::is_pointer_v<FElement> || TIsTObjectPtr<FElement>::value)
                {
                    AddReferencedObject(const_cast<FElement&>(Element), ReferencingObject);
                }
                else
                {
                    using FKey = std::remove_cvref_t<decltype(Element.Key)>;
                    using FValue = std::remove_cvref_t<decltype(Element.Value)>;
                    if constexpr (std::is_pointer_v<FKey> || TIsTObjectPtr<FKey>::value) AddReferencedObject(const_cast<FKey&>(Element.Key), ReferencingObject);
                    if constexpr (std::is_pointer_v<FValue> || TIsTObjectPtr<FValue>::value) AddReferencedObject(const_cast<FValue&>(Element.Value), ReferencingObject);
                }
            }
        }
    }
    // Every reference inside a value of a reflected struct.
    void AddPropertyReferences(const UStruct* Struct, void* Data, const UObject* ReferencingObject = nullptr);

    // How many references this collector has set to null so far (a collection clears references to
    // garbage). Containers compare it around a key to tell that the key's object is gone.
    int32 GetNumClearedReferences() const { return NumClearedReferences; }

protected:
    int32 NumClearedReferences = 0;

private:
    // Reports a set element or map key; true when the collector cleared it (its entry must go).
    template <typename T>
    bool AddKeyReference(T& Key, const UObject* ReferencingObject, bool& bOutChanged)
    {
        const void* const Before = RawKey(Key);
        const int32 ClearedBefore = NumClearedReferences;
        AddReferencedObject(Key, ReferencingObject);
        if (NumClearedReferences != ClearedBefore) return true;
        bOutChanged |= RawKey(Key) != Before;
        return false;
    }
    template <typename T>
    static const void* RawKey(const T& Key)
    {
        if constexpr (std::is_pointer_v<T>) return Key;
        else return Key.Get();
    }
};

// C++ code outside reflection that holds object references derives from this and reports them in
// AddReferencedObjects; every collection asks each live FGCObject.
class FGCObject
{
public:
    FGCObject();
    virtual ~FGCObject();
    FGCObject(const FGCObject&);
    FGCObject& operator=(const FGCObject&) { return *this; }

    virtual void AddReferencedObjects(FReferenceCollector& Collector) = 0;
    virtual FString GetReferencerName() const { return TEXT("FGCObject"); }

    static void ForEachGCObject(const std::function<void(FGCObject*)>& Operation);
};

#endif
