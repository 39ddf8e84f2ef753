#pragma once

#include "CoreTypes.h"

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

// Who may enqueue at once. Dequeueing is always for one consumer thread at a time.
enum class EQueueMode
{
    // Single producer, single consumer.
    Spsc,
    // Multiple producers, single consumer.
    Mpsc,
};

// An unbounded lock-free queue of nodes. One producer (Spsc) or any number of producers (Mpsc) call
// Enqueue; one consumer calls Dequeue, Peek, Pop, IsEmpty and Empty.
template <typename T, EQueueMode Mode = EQueueMode::Spsc>
class TQueue
{
    struct FNode
    {
        FNode() = default;
        template <typename... ArgTypes>
        explicit FNode(std::in_place_t, ArgTypes&&... Args) : Item(std::in_place, std::forward<ArgTypes>(Args)...)
        {
        }

        std::atomic<FNode*> Next{nullptr};
        std::optional<T> Item;
    };

public:
    using FElementType = T;

    TQueue()
    {
        // The tail always points at a node whose item has been consumed (initially a stub).
        FNode* Stub = std::make_unique<FNode>().release();
        Head.store(Stub, std::memory_order_relaxed);
        Tail = Stub;
    }
    ~TQueue()
    {
        while (Tail != nullptr)
        {
            std::unique_ptr<FNode> Node(Tail);
            Tail = Node->Next.load(std::memory_order_relaxed);
        }
    }
    TQueue(const TQueue&) = delete;
    TQueue& operator=(const TQueue&) = delete;

    // Producer side. Always succeeds; returns true.
    bool Enqueue(const T& Item) { return EnqueueNode(std::make_unique<FNode>(std::in_place, Item)); }
    bool Enqueue(T&& Item) { return EnqueueNode(std::make_unique<FNode>(std::in_place, std::move(Item))); }
    template <typename... ArgTypes>
    bool Enqueue(ArgTypes&&... Args) { return EnqueueNode(std::make_unique<FNode>(std::in_place, std::forward<ArgTypes>(Args)...)); }

    // Consumer side: moves the oldest item out; false when the queue is empty.
    bool Dequeue(T& OutItem)
    {
        FNode* Next = Tail->Next.load(std::memory_order_acquire);
        if (Next == nullptr) return false;
        OutItem = std::move(*Next->Item);
        AdvanceTail(Next);
        return true;
    }
    // The oldest item as a value, or nothing.
    std::optional<T> Dequeue()
    {
        FNode* Next = Tail->Next.load(std::memory_order_acquire);
        if (Next == nullptr) return std::nullopt;
        std::optional<T> Result(std::move(*Next->Item));
        AdvanceTail(Next);
        return Result;
    }
    // Drops the oldest item; false when the queue is empty.
    bool Pop()
    {
        FNode* Next = Tail->Next.load(std::memory_order_acquire);
        if (Next == nullptr) return false;
        AdvanceTail(Next);
        return true;
    }
    // Copies the oldest item without removing it.
    bool Peek(T& OutItem) const
    {
        const FNode* Next = Tail->Next.load(std::memory_order_acquire);
        if (Next == nullptr) return false;
        OutItem = *Next->Item;
        return true;
    }
    // The oldest item in place, or null. Valid until it is dequeued.
    T* Peek()
    {
        FNode* Next = Tail->Next.load(std::memory_order_acquire);
        return Next ? &*Next->Item : nullptr;
    }
    const T* Peek() const { return const_cast<TQueue*>(this)->Peek(); }
    bool IsEmpty() const { return Tail->Next.load(std::memory_order_acquire) == nullptr; }
    // Drops every item.
    void Empty()
    {
        while (Pop())
        {
        }
    }

private:
    bool EnqueueNode(std::unique_ptr<FNode> NewNode)
    {
        FNode* Node = NewNode.release();
        if constexpr (Mode == EQueueMode::Spsc)
        {
            FNode* Prev = Head.load(std::memory_order_relaxed);
            Head.store(Node, std::memory_order_relaxed);
            Prev->Next.store(Node, std::memory_order_release);
        }
        else
        {
            // Producers swap themselves in as the head, then link the previous head to the new node.
            FNode* Prev = Head.exchange(Node, std::memory_order_acq_rel);
            Prev->Next.store(Node, std::memory_order_release);
        }
        return true;
    }

    // The consumed node becomes the new stub; the old stub is freed.
    void AdvanceTail(FNode* Next)
    {
        std::unique_ptr<FNode> OldTail(Tail);
        Next->Item.reset();
        Tail = Next;
    }

    // Producers' end (newest node) and the consumer's end (stub before the oldest item), on separate cache lines.
    alignas(64) std::atomic<FNode*> Head;
    alignas(64) FNode* Tail;
};
