#include "GameplayEffectTypes.h"

IMPLEMENT_ENUM(EGameplayModOp::Type)
    .Value("Additive", EGameplayModOp::Additive)
    .Value("Multiplicitive", EGameplayModOp::Multiplicitive)
    .Value("Division", EGameplayModOp::Division)
    .Value("Override", EGameplayModOp::Override)
    .Value("Max", EGameplayModOp::Max);
