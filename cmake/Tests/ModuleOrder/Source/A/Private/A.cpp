// Defines one empty external function, giving this source a linkable symbol.
void TwModuleOrderA() {}
