#pragma once
// What a payment flow must leave behind in the engine's work area: no card, PIN, amount,
// signature or cash IC dialogue data.
#include "engine/api/TransactionWorkArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

inline bool AllZeroBytes(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

inline void ExpectWorkAreaWiped(const CTransactionWorkArea& work)
{
    EXPECT_TRUE(AllZeroBytes(&work.card, sizeof(work.card)));
    EXPECT_TRUE(AllZeroBytes(&work.signature, sizeof(work.signature)));
    EXPECT_TRUE(AllZeroBytes(work.amount, sizeof(work.amount)));
    EXPECT_TRUE(AllZeroBytes(work.orgAuNo, sizeof(work.orgAuNo)));
    EXPECT_TRUE(AllZeroBytes(work.pinEntry, sizeof(work.pinEntry)));
    EXPECT_TRUE(AllZeroBytes(work.accountChoice, sizeof(work.accountChoice)));
    EXPECT_TRUE(AllZeroBytes(work.cardReadValue, sizeof(work.cardReadValue)));
    EXPECT_EQ(work.total, 0);
}
