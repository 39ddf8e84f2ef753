#pragma once

#include "Widgets/SWidget.h"

// The widget that stands for "no widget" where a widget reference is needed: it has no size and
// paints nothing.
class SNullWidget
{
public:
    static const TSharedRef<SWidget> NullWidget;
};
