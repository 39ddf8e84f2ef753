#pragma once

// Delegates: single-cast TDelegate, multicast TMulticastDelegate (and its thread-safe form
// TTSMulticastDelegate), their handles, and the DECLARE_* macros.
#include "Delegates/DelegateLiveness.h"
#include "Delegates/IDelegateInstance.h"
#include "Delegates/DelegateSignatureImpl.h"
#include "Delegates/MulticastDelegate.h"
#include "Delegates/DelegateCombinations.h"
