/*
 * Pins down what a process can learn about its own security token: the integrity level read back
 * through a size query and a second call, the setting that changes this level, and the errors for
 * a thread without a token and for an information class that is not provided.
 */
#include <kwplat/control.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

DWORD ReadIntegrityRid() {
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD needed = 0;
    SetLastError(0);
    EXPECT_FALSE(GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), needed, &needed));
    auto* label = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data());
    // The level is the SID's single sub-authority, so index 0 below is the level itself.
    EXPECT_EQ(*GetSidSubAuthorityCount(label->Label.Sid), 1);
    return *GetSidSubAuthority(label->Label.Sid, 0);
}

TEST(Tokens, ThreadHasNoTokenOfItsOwn) {
    // Starts non-null so that the last check shows the failed call writing null.
    HANDLE token = reinterpret_cast<HANDLE>(1);
    SetLastError(0);
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_TOKEN));
    EXPECT_EQ(token, nullptr);
}

TEST(Tokens, ProcessIntegrityLevelIsMediumUnlessSet) {
    EXPECT_EQ(ReadIntegrityRid(), DWORD(SECURITY_MANDATORY_MEDIUM_RID));
    KwPlat::SetIntegrityLevel(SECURITY_MANDATORY_HIGH_RID);
    EXPECT_EQ(ReadIntegrityRid(), DWORD(SECURITY_MANDATORY_HIGH_RID));
    // The level outlives the test, so medium is put back; a later check of the default would
    // otherwise read high.
    KwPlat::SetIntegrityLevel(SECURITY_MANDATORY_MEDIUM_RID);
}

TEST(Tokens, OtherInformationIsNotImplemented) {
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    BYTE buffer[64];
    DWORD needed = 0;
    SetLastError(0);
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CALL_NOT_IMPLEMENTED));
}

}  // namespace
