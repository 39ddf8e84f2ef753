/*
 * Names delegate types by macro for signatures of zero to nine parameters. Each size comes in the
 * same six forms: single-cast, single-cast with a return value, multicast, TS multicast, event
 * class and derived event class. The first four expand to a using alias, so two names given the
 * same form and signature are one type, while the two event forms define a new class at each use.
 * The macros leave off the final semicolon, which the place of use supplies. They hold no logic of
 * their own; binding and calling live in the templates they name.
 */
#pragma once

#include "Delegates/DelegateSignatureImpl.h"
#include "Delegates/MulticastDelegate.h"

// The engine's declaration macros: each names a delegate type for a signature of parameter types.

#define DECLARE_DELEGATE(DelegateName) using DelegateName = TDelegate<void()>
// The return type comes before the name here, unlike in the plain form. With a non-void return
// type the delegate has no ExecuteIfBound, which TDelegate offers for void only, so callers test
// IsBound before Execute.
#define DECLARE_DELEGATE_RetVal(ReturnValueType, DelegateName) using DelegateName = TDelegate<ReturnValueType()>
// The multicast forms fix the return type to void, and there is no RetVal variant of them at any
// size. A listener that has to hand something back needs a parameter for it, such as a reference.
#define DECLARE_MULTICAST_DELEGATE(DelegateName) using DelegateName = TMulticastDelegate<void()>
#define DECLARE_TS_MULTICAST_DELEGATE(DelegateName) using DelegateName = TTSMulticastDelegate<void()>
// A class rather than an alias, so two events with the same signature stay distinct types and can
// be overloaded on. The friend line lets OwningType reach protected members inherited from the
// multicast base through an EventName object. OwningType must be a class name, since "friend
// class" does not accept a typedef. Using the macro twice with one name in the same scope is a
// redefinition error.
#define DECLARE_EVENT(OwningType, EventName) \
    class EventName : public TMulticastDelegate<void()> \
    { \
        friend class OwningType; \
    }
// Friendship is not inherited in C++, so the owner of the new event is named again instead of
// being taken from BaseTypeEvent. The base must be a complete class at this point, and it alone
// decides the signature.
#define DECLARE_DERIVED_EVENT(OwningType, BaseTypeEvent, EventName) \
    class EventName : public BaseTypeEvent \
    { \
        friend class OwningType; \
    }

// The preprocessor splits arguments at commas that are not inside parentheses, and angle brackets
// do not protect them. A type such as TMap<FName, int32> therefore counts as two arguments and
// fails to expand here; give it an alias first and pass the alias.
#define DECLARE_DELEGATE_OneParam(DelegateName, Param1Type) using DelegateName = TDelegate<void(Param1Type)>
// For example, (bool, FFilter, int32) gives FFilter = TDelegate<bool(int32)>. If a shared object
// bound with BindSP is gone by the time the call reaches it, the caller receives a
// default-constructed value, which is false for this type.
#define DECLARE_DELEGATE_RetVal_OneParam(ReturnValueType, DelegateName, Param1Type) using DelegateName = TDelegate<ReturnValueType(Param1Type)>
#define DECLARE_MULTICAST_DELEGATE_OneParam(DelegateName, Param1Type) using DelegateName = TMulticastDelegate<void(Param1Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_OneParam(DelegateName, Param1Type) using DelegateName = TTSMulticastDelegate<void(Param1Type)>
// For example, (FDoor, FOpened, int32) defines class FOpened on top of
// TMulticastDelegate<void(int32)> with FDoor as its friend. Only implicit constructors exist in
// the new class, as those of the base are not pulled in.
#define DECLARE_EVENT_OneParam(OwningType, EventName, Param1Type) \
    class EventName : public TMulticastDelegate<void(Param1Type)> \
    { \
        friend class OwningType; \
    }
#define DECLARE_DERIVED_EVENT_OneParam(OwningType, BaseTypeEvent, EventName, Param1Type) \
    class EventName : public BaseTypeEvent \
    { \
        friend class OwningType; \
    }

// Count only what the caller passes at call time. Payload given at bind time comes on top and does
// not change the macro: a delegate of (int32, float) bound with one bool payload calls a function
// that takes int32, float and bool, in that order.
#define DECLARE_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type) using DelegateName = TDelegate<void(Param1Type, Param2Type)>
#define DECLARE_DELEGATE_RetVal_TwoParams(ReturnValueType, DelegateName, Param1Type, Param2Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type)>
#define DECLARE_MULTICAST_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type)>
#define DECLARE_EVENT_TwoParams(OwningType, EventName, Param1Type, Param2Type) \
    class EventName : public TMulticastDelegate<void(Param1Type, Param2Type)> \
    { \
        friend class OwningType; \
    }
#define DECLARE_DERIVED_EVENT_TwoParams(OwningType, BaseTypeEvent, EventName, Param1Type, Param2Type) \
    class EventName : public BaseTypeEvent \
    { \
        friend class OwningType; \
    }

// The types listed here must match a bound static function exactly, because BindStatic spells out
// the full function pointer type. A lambda is looser: it only has to be callable with these three
// types, so a lambda taking double accepts a float parameter.
#define DECLARE_DELEGATE_ThreeParams(DelegateName, Param1Type, Param2Type, Param3Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type)>
// Top-level const on a parameter is dropped from a function type, so listing const int32 gives the
// same delegate as listing int32. A const behind a reference or pointer is part of the type and
// does count.
#define DECLARE_DELEGATE_RetVal_ThreeParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type)>
#define DECLARE_MULTICAST_DELEGATE_ThreeParams(DelegateName, Param1Type, Param2Type, Param3Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_ThreeParams(DelegateName, Param1Type, Param2Type, Param3Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type)>
#define DECLARE_EVENT_ThreeParams(OwningType, EventName, Param1Type, Param2Type, Param3Type) \
    class EventName : public TMulticastDelegate<void(Param1Type, Param2Type, Param3Type)> \
    { \
        friend class OwningType; \
    }
#define DECLARE_DERIVED_EVENT_ThreeParams(OwningType, BaseTypeEvent, EventName, Param1Type, Param2Type, Param3Type) \
    class EventName : public BaseTypeEvent \
    { \
        friend class OwningType; \
    }

#define DECLARE_DELEGATE_FourParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)>
// Parameters listed by value are constructed when Execute is entered and then moved from one layer
// to the next, while reference parameters are passed through without a copy. For large types a
// const reference avoids the first copy.
#define DECLARE_DELEGATE_RetVal_FourParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type)>
#define DECLARE_MULTICAST_DELEGATE_FourParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_FourParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)>
#define DECLARE_EVENT_FourParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type) \
    class EventName : public TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type)> \
    { \
        friend class OwningType; \
    }
#define DECLARE_DERIVED_EVENT_FourParams(OwningType, BaseTypeEvent, EventName, Param1Type, Param2Type, Param3Type, Param4Type) \
    class EventName : public BaseTypeEvent \
    { \
        friend class OwningType; \
    }

// The order of the types is part of the signature. Swapping two of them here makes a different
// type, and bindings to static or member functions stop compiling, but a lambda whose parameters
// convert both ways, such as int32 and float, still compiles and receives the values swapped.
#define DECLARE_DELEGATE_FiveParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
#define DECLARE_DELEGATE_RetVal_FiveParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
#define DECLARE_MULTICAST_DELEGATE_FiveParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_FiveParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)>
#define DECLARE_EVENT_FiveParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) \
    class EventName : public TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type)> \
    { \
        friend class OwningType; \
    }
#define DECLARE_DERIVED_EVENT_FiveParams(OwningType, BaseTypeEvent, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type) \
    class EventName : public BaseTypeEvent \
    { \
        friend class OwningType; \
    }

#define DECLARE_DELEGATE_SixParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
#define DECLARE_DELEGATE_RetVal_SixParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
#define DECLARE_MULTICAST_DELEGATE_SixParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_SixParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)>
// The event forms build on TMulticastDelegate at this size as at the others; the TS template is
// reached only through the TS alias macros.
#define DECLARE_EVENT_SixParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) \
    class EventName : public TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type)> \
    { \
        friend class OwningType; \
    }
#define DECLARE_DERIVED_EVENT_SixParams(OwningType, BaseTypeEvent, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type) \
    class EventName : public BaseTypeEvent \
    { \
        friend class OwningType; \
    }

// The argument count must fit the macro: 8 here for the name and seven types, 9 for the RetVal and
// event forms and 10 for the derived event. A wrong count stops at the preprocessor.
#define DECLARE_DELEGATE_SevenParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type)>
#define DECLARE_DELEGATE_RetVal_SevenParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type)>
#define DECLARE_MULTICAST_DELEGATE_SevenParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_SevenParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type)>
#define DECLARE_EVENT_SevenParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type) \
    class EventName : public TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type)> \
    { \
        friend class OwningType; \
    }
#define DECLARE_DERIVED_EVENT_SevenParams(OwningType, BaseTypeEvent, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type) \
    class EventName : public BaseTypeEvent \
    { \
        friend class OwningType; \
    }

// Adding a parameter to an existing delegate means moving to the macro of the next size and
// changing the bound functions and the calls along with it, since the signature is fixed by this
// one declaration.
#define DECLARE_DELEGATE_EightParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type)>
#define DECLARE_DELEGATE_RetVal_EightParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type)>
#define DECLARE_MULTICAST_DELEGATE_EightParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_EightParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type)>
#define DECLARE_EVENT_EightParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type) \
    class EventName : public TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type)> \
    { \
        friend class OwningType; \
    }
#define DECLARE_DERIVED_EVENT_EightParams(OwningType, BaseTypeEvent, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type) \
    class EventName : public BaseTypeEvent \
    { \
        friend class OwningType; \
    }

// The largest size with a macro. TDelegate itself is variadic, so a longer signature can be
// written directly as TDelegate<void(...)>, or several values can be grouped in one struct
// parameter.
#define DECLARE_DELEGATE_NineParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type) using DelegateName = TDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type)>
#define DECLARE_DELEGATE_RetVal_NineParams(ReturnValueType, DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type) using DelegateName = TDelegate<ReturnValueType(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type)>
#define DECLARE_MULTICAST_DELEGATE_NineParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type) using DelegateName = TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type)>
#define DECLARE_TS_MULTICAST_DELEGATE_NineParams(DelegateName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type) using DelegateName = TTSMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type)>
#define DECLARE_EVENT_NineParams(OwningType, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type) \
    class EventName : public TMulticastDelegate<void(Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type)> \
    { \
        friend class OwningType; \
    }
// Takes 12 arguments: the owner, the base event, the new name and nine types. Because the
// derivation is public, an object of this class can be passed wherever a reference to
// BaseTypeEvent is expected.
#define DECLARE_DERIVED_EVENT_NineParams(OwningType, BaseTypeEvent, EventName, Param1Type, Param2Type, Param3Type, Param4Type, Param5Type, Param6Type, Param7Type, Param8Type, Param9Type) \
    class EventName : public BaseTypeEvent \
    { \
        friend class OwningType; \
    }
