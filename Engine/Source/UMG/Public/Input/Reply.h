#pragma once

// What a widget answers to an input event (the windowing layer's reply).
#include "Input/SlateReply.h"
