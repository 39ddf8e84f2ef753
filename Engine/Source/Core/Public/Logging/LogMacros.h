#pragma once

#include "CoreTypes.h"
#include "Logging/LogCategory.h"
#include "Logging/LogVerbosity.h"

#include <type_traits>

namespace TW::Logging
{
// The compile-time maximum of a category expression: the type's own for declared categories,
// All for a category reached through FLogCategoryBase.
template <typename CategoryType>
constexpr ELogVerbosity::Type CompileTimeVerbosityOf()
{
    using FType = std::remove_cvref_t<CategoryType>;
    if constexpr (requires { FType::CompileTimeVerbosity; })
    {
        return FType::CompileTimeVerbosity;
    }
    else
    {
        return ELogVerbosity::All;
    }
}

constexpr bool IsCompiledIn(ELogVerbosity::Type MessageVerbosity, ELogVerbosity::Type CompileTimeVerbosity)
{
    const int Level = MessageVerbosity & ELogVerbosity::VerbosityMask;
    return Level == ELogVerbosity::Fatal || Level <= CompileTimeVerbosity;
}

// Writes one message to GLog; a Fatal message flushes the log and ends the program.
void EmitLogMessage(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Message);
void LogfImpl(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const TCHAR* Format, ...)
    __attribute__((format(printf, 3, 4)));
}

// Declares a category in a header; DEFINE_LOG_CATEGORY in one source file creates the record.
#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
    extern struct FLogCategory##CategoryName \
        : public TLogCategory<ELogVerbosity::DefaultVerbosity, ELogVerbosity::CompileTimeVerbosity> \
    { \
        FLogCategory##CategoryName() : TLogCategory(TEXT(#CategoryName)) {} \
    } CategoryName

#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory##CategoryName CategoryName

// A category private to one source file.
#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
    static struct FLogCategory##CategoryName \
        : public TLogCategory<ELogVerbosity::DefaultVerbosity, ELogVerbosity::CompileTimeVerbosity> \
    { \
        FLogCategory##CategoryName() : TLogCategory(TEXT(#CategoryName)) {} \
    } CategoryName

// A category as a static member of a class; DEFINE_LOG_CATEGORY_CLASS(Class, Name) creates it.
#define DECLARE_LOG_CATEGORY_CLASS(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
    static struct FLogCategory##CategoryName \
        : public TLogCategory<ELogVerbosity::DefaultVerbosity, ELogVerbosity::CompileTimeVerbosity> \
    { \
        FLogCategory##CategoryName() : TLogCategory(TEXT(#CategoryName)) {} \
    } CategoryName

#define DEFINE_LOG_CATEGORY_CLASS(Class, CategoryName) Class::FLogCategory##CategoryName Class::CategoryName

// True when a message of this level to this category would be written now.
#define UE_LOG_ACTIVE(CategoryName, Verbosity) \
    (::TW::Logging::IsCompiledIn(ELogVerbosity::Verbosity, ::TW::Logging::CompileTimeVerbosityOf<decltype(CategoryName)>()) && \
     !(CategoryName).IsSuppressed(ELogVerbosity::Verbosity))

#define UE_GET_LOG_VERBOSITY(CategoryName) ((CategoryName).GetVerbosity())
#define UE_SET_LOG_VERBOSITY(CategoryName, Verbosity) ((CategoryName).SetVerbosity(ELogVerbosity::Verbosity))

// printf-style message: UE_LOG(LogX, Warning, TEXT("Loaded %s in %d ms"), *Name, Ms);
#define UE_LOG(CategoryName, Verbosity, Format, ...) \
    do \
    { \
        if constexpr (::TW::Logging::IsCompiledIn(ELogVerbosity::Verbosity, \
                                                  ::TW::Logging::CompileTimeVerbosityOf<decltype(CategoryName)>())) \
        { \
            if (!(CategoryName).IsSuppressed(ELogVerbosity::Verbosity)) \
            { \
                ::TW::Logging::LogfImpl((CategoryName), ELogVerbosity::Verbosity, Format __VA_OPT__(, ) __VA_ARGS__); \
            } \
        } \
    } while (false)

// UE_LOG when the condition holds.
#define UE_CLOG(Condition, CategoryName, Verbosity, Format, ...) \
    do \
    { \
        if (Condition) \
        { \
            UE_LOG(CategoryName, Verbosity, Format __VA_OPT__(, ) __VA_ARGS__); \
        } \
    } while (false)

// The category for messages of no particular system (a console command's own output, for one).
DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All);

#include "Logging/StructuredLog.h"
