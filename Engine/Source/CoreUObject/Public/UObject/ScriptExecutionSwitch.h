#pragma once

// Whether actors may run script functions before their world has initialized its actors. Code that
// calls script functions on objects it is still setting up (a load replaying property notifications)
// turns it on for the duration and gives back the value it found.
inline bool GAllowActorScriptExecutionInEditor = false;
