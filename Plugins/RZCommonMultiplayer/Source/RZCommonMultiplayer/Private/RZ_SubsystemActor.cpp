/*
 * Starts derived subsystem actors off as replicated and relevant to every connection.
 */
#include "RZ_SubsystemActor.h"

ARZ_SubsystemActor::ARZ_SubsystemActor()
{
    bReplicates = true;
    bAlwaysRelevant = true;
}

IMPLEMENT_CLASS(ARZ_SubsystemActor);
