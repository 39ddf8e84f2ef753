#pragma once

// Array, set and map properties as scripts change them in place.
//
// A script container (array<T>, map<K, V>) has storage of its own, so a container property cannot
// be handed to scripts as the native container itself. Reading one gives a script container bound
// to the property: the same container for every read of one property while the outermost script
// call runs, written back to the property before native code can look at it (every reflected call,
// the end of every script run, a statement after the last script reference went away) and read
// again from the property when native code changed it. So "Actor.Items.insertLast(X)" and
// "Actor.Scores[Key] = 3" change the actor's containers. A bound container a script keeps past the
// outermost call becomes a plain copy.
//
// A container is bound to the object that holds it (weakly: a write-back to an object that is gone
// stops the script when it changed the container), or to a struct value scripts hold (dropped when
// the value is destroyed). Struct properties of objects that scripts reached by reference are
// noted as ranges of their object, so a container inside such a struct is bound to that object.

#include "ScriptBindings.h"

namespace TW::Script
{
// The script container bound to the native container at Native (a property of Owner when Owner is
// given, else inside the struct value at that address), not counted for the caller.
void* BindContainerProperty(const FValueType& Type, void* Native, const UObject* Owner, const std::string& Title);
// The object whose struct property holds Address (noted by NoteObjectStructRange), or null.
const UObject* FindStructRangeOwner(const void* Address);
void NoteObjectStructRange(void* Begin, int32 Size, const UObject* Owner);

// Writes every bound container back (the newest first), dropping those no script holds; false
// when one could not be written (its object is gone: the running script is stopped).
bool FlushBoundContainers();
// Writes back and drops the bound containers no script holds any more (between statements).
void FlushUnheldContainers();
// Reads again every bound container whose native container changed (after native code ran).
void RefreshBoundContainers();
// After a native write into [Begin, Begin + Size): the bound containers there are read again.
void RefreshBoundContainersIn(const void* Begin, int32 Size);
// Before native code reads [Begin, Begin + Size): the bound containers there are written back.
void FlushBoundContainersIn(const void* Begin, int32 Size);
// The value at [Begin, Begin + Size) is destroyed: its bound containers are let go, unwritten.
void DropBoundContainersIn(const void* Begin, int32 Size);
// Around every script run: at its end the bound containers are written back, and those inside values
// no object holds, bound during the run, are let go (their memory may be a native caller's).
void BeginScriptRun();
bool EndScriptRun();
// The outermost script call of an engine returned: its bound containers are written back and let
// go, and its object struct ranges forgotten.
bool ForgetBoundContainers(AngelScript::asIScriptEngine* Engine);

// Writes the bound containers back before a native call and reads them again after it.
struct FNativeCallSync
{
    FNativeCallSync() { FlushBoundContainers(); }
    ~FNativeCallSync() { RefreshBoundContainers(); }
    FNativeCallSync(const FNativeCallSync&) = delete;
    FNativeCallSync& operator=(const FNativeCallSync&) = delete;
};
}
