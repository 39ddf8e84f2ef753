// Defines an empty external function, named apart from TwModuleOrderA so both can link together.
void TwModuleOrderB() {}
