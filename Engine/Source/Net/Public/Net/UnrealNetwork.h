#pragma once

// Declaring replicated properties in GetLifetimeReplicatedProps, for what the reflection's
// Replicated() does not say:
//
//   void AMyActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
//   {
//       Super::GetLifetimeReplicatedProps(OutLifetimeProps);
//       FDoRepLifetimeParams Params;
//       Params.bIsPushBased = true;
//       DOREPLIFETIME_WITH_PARAMS_FAST(AMyActor, Health, Params);
//   }
//
// A push-based property is compared for sending only once marked dirty: by the reflection's
// setters, or by MARK_PROPERTY_DIRTY_FROM_NAME(AMyActor, Health, this) after a direct write.

#include "Net/Core/PushModel/PushModel.h"
#include "Net/RepLayout.h"

struct FDoRepLifetimeParams
{
    ELifetimeCondition Condition = COND_None;
    ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;
    bool bIsPushBased = false;
};

#define DOREPLIFETIME_WITH_PARAMS_FAST(c, v, params) \
    { \
        static const FProperty* const TW_LifetimeProperty_##v = ::UE::Net::PushModel::FindReplicatedProperty(c::StaticClass(), TEXT(#v)); \
        if (TW_LifetimeProperty_##v) \
        { \
            const FDoRepLifetimeParams& TW_Params_##v = (params); \
            FLifetimeProperty TW_Entry_##v(TW_LifetimeProperty_##v->RepIndex, TW_Params_##v.Condition, TW_Params_##v.RepNotifyCondition); \
            TW_Entry_##v.bIsPushBased = TW_Params_##v.bIsPushBased; \
            OutLifetimeProps.Add(TW_Entry_##v); \
        } \
    }
