#pragma once

#include "CoreMinimal.h"
#include "GameplayTag.h"

class FGameplayTagContainer;

enum class EGameplayTagQueryExprType : uint8
{
    Undefined = 0,
    AnyTagsMatch,
    AllTagsMatch,
    NoTagsMatch,
    AnyExprMatch,
    AllExprMatch,
    NoExprMatch,
    AnyTagsExactMatch,
    AllTagsExactMatch,
};

// One node of a tag query: a test over a set of tags, or a combination of sub-expressions.
//
//     FGameplayTagQueryExpression Expr;
//     Expr.AllExprMatch()
//         .AddExpr(FGameplayTagQueryExpression().AnyTagsMatch().AddTag(Platform_Desktop))
//         .AddExpr(FGameplayTagQueryExpression().NoTagsMatch().AddTag(Platform_Handheld));
struct FGameplayTagQueryExpression
{
    FGameplayTagQueryExpression& AnyTagsMatch() { ExprType = EGameplayTagQueryExprType::AnyTagsMatch; return *this; }
    FGameplayTagQueryExpression& AllTagsMatch() { ExprType = EGameplayTagQueryExprType::AllTagsMatch; return *this; }
    FGameplayTagQueryExpression& NoTagsMatch() { ExprType = EGameplayTagQueryExprType::NoTagsMatch; return *this; }
    FGameplayTagQueryExpression& AnyTagsExactMatch() { ExprType = EGameplayTagQueryExprType::AnyTagsExactMatch; return *this; }
    FGameplayTagQueryExpression& AllTagsExactMatch() { ExprType = EGameplayTagQueryExprType::AllTagsExactMatch; return *this; }
    FGameplayTagQueryExpression& AnyExprMatch() { ExprType = EGameplayTagQueryExprType::AnyExprMatch; return *this; }
    FGameplayTagQueryExpression& AllExprMatch() { ExprType = EGameplayTagQueryExprType::AllExprMatch; return *this; }
    FGameplayTagQueryExpression& NoExprMatch() { ExprType = EGameplayTagQueryExprType::NoExprMatch; return *this; }

    FGameplayTagQueryExpression& AddTag(const FGameplayTag& Tag);
    FGameplayTagQueryExpression& AddTags(const FGameplayTagContainer& Tags);
    FGameplayTagQueryExpression& AddExpr(const FGameplayTagQueryExpression& Expr);

    bool UsesTagSet() const;
    bool UsesExprSet() const;
    // The expression's answer for the tags; Undefined answers false.
    bool Matches(const FGameplayTagContainer& Tags) const;

    friend bool operator==(const FGameplayTagQueryExpression& A, const FGameplayTagQueryExpression& B)
    {
        return A.ExprType == B.ExprType && A.TagSet == B.TagSet && A.ExprSet == B.ExprSet;
    }

    EGameplayTagQueryExprType ExprType = EGameplayTagQueryExprType::Undefined;
    TArray<FGameplayTagQueryExpression> ExprSet;
    TArray<FGameplayTag> TagSet;
};

// A logical test over a tag container, built from one root expression. Tag tests match
// hierarchically (a container holding "A.B" satisfies a test for "A") unless they say Exact.
// A test over no tags is false for "any", true for "all" and "none"; an empty query (no root
// expression) matches nothing.
struct FGameplayTagQuery
{
    FGameplayTagQuery() = default;

    static FGameplayTagQuery BuildQuery(const FGameplayTagQueryExpression& RootExpression, const FString& InDescription = FString());
    void Build(const FGameplayTagQueryExpression& RootExpression, const FString& InDescription = FString());

    static FGameplayTagQuery MakeQuery_MatchAnyTags(const FGameplayTagContainer& Tags);
    static FGameplayTagQuery MakeQuery_MatchAllTags(const FGameplayTagContainer& Tags);
    static FGameplayTagQuery MakeQuery_MatchNoTags(const FGameplayTagContainer& Tags);
    static FGameplayTagQuery MakeQuery_ExactMatchAnyTags(const FGameplayTagContainer& Tags);
    static FGameplayTagQuery MakeQuery_ExactMatchAllTags(const FGameplayTagContainer& Tags);
    static FGameplayTagQuery MakeQuery_MatchTag(const FGameplayTag& Tag);

    static const FGameplayTagQuery EmptyQuery;

    bool Matches(const FGameplayTagContainer& Tags) const;
    bool IsEmpty() const { return RootExpression.ExprType == EGameplayTagQueryExprType::Undefined; }
    void Clear() { *this = FGameplayTagQuery(); }
    const FString& GetDescription() const { return UserDescription; }
    const FGameplayTagQueryExpression& GetRootExpression() const { return RootExpression; }
    // Every tag the query names, each once, in the order they first appear.
    TArray<FGameplayTag> GetGameplayTagArray() const;

    friend bool operator==(const FGameplayTagQuery& A, const FGameplayTagQuery& B)
    {
        return A.RootExpression == B.RootExpression;
    }

private:
    FGameplayTagQueryExpression RootExpression;
    FString UserDescription;
};
