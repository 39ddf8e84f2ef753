/*
 * Reports failed checks on stderr: AssertFailed flushes before aborting, since abort need not
 * flush streams, while EnsureFailed returns and lets execution continue.
 */
#include "HAL/AssertionMacros.h"

namespace TW::Private
{
void AssertFailed(const char* Expr, const char* File, int Line, const char* Message)
{
    std::fprintf(stderr, "Assertion failed: %s [%s:%d] %s\n", Expr, File, Line, Message);
    std::fflush(stderr);
    std::abort();
}

void EnsureFailed(const char* Expr, const char* File, int Line)
{
    std::fprintf(stderr, "Ensure condition failed: %s [%s:%d]\n", Expr, File, Line);
}
}
