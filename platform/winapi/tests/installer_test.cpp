// What an installed product says of itself: its properties read back as the
// installer hands them out, with the room a caller must offer.
#include "winapi/installer.h"

#include "testsupport/fresh_machine.h"
#include "testsupport/registry_values.h"
#include "winapi/registry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr WCHAR kProduct[] = u"{1C5B2F7A-8E0D-4B3C-9A61-2F4E8D7C6B50}";

class ProductInfoTest : public testsupport::FreshMachineTest {
protected:
    void Install(const std::u16string& product, std::u16string_view version) {
        testsupport::WriteText(HKEY_LOCAL_MACHINE, std::u16string(kInstallerProductsKey) + u"\\" + product,
                               INSTALLPROPERTY_VERSIONSTRING, version);
    }
};

TEST_F(ProductInfoTest, AnInstalledProductsVersionComesBackWithItsLength) {
    Install(kProduct, u"28.1.78");
    WCHAR version[20] = {};
    DWORD length = 20;
    EXPECT_EQ(MsiGetProductInfoW(kProduct, INSTALLPROPERTY_VERSIONSTRING, version, &length), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(version), u"28.1.78");
    EXPECT_EQ(length, 7u);
    // The code in lower case names the same product.
    length = 20;
    EXPECT_EQ(
        MsiGetProductInfoW(u"{1c5b2f7a-8e0d-4b3c-9a61-2f4e8d7c6b50}", INSTALLPROPERTY_VERSIONSTRING, version, &length),
        ERROR_SUCCESS);
}

TEST_F(ProductInfoTest, ATextThatDoesNotFitAsksForMoreRoom) {
    const std::u16string longVersion = u"28.1.78 Service Pack 3 (build 20261210)";
    Install(kProduct, longVersion);
    WCHAR small[20] = u"untouched";
    DWORD length = 20;
    EXPECT_EQ(MsiGetProductInfoW(kProduct, INSTALLPROPERTY_VERSIONSTRING, small, &length), ERROR_MORE_DATA);
    EXPECT_EQ(length, longVersion.size());
    EXPECT_EQ(std::u16string(small), u"untouched");
    // Exactly the text without room for its terminator is too small too.
    std::u16string buffer(longVersion.size(), u'\0');
    length = static_cast<DWORD>(buffer.size());
    EXPECT_EQ(MsiGetProductInfoW(kProduct, INSTALLPROPERTY_VERSIONSTRING, buffer.data(), &length), ERROR_MORE_DATA);
    buffer.resize(longVersion.size() + 1);
    length = static_cast<DWORD>(buffer.size());
    EXPECT_EQ(MsiGetProductInfoW(kProduct, INSTALLPROPERTY_VERSIONSTRING, buffer.data(), &length), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(buffer.c_str()), longVersion);
    // Only the length.
    length = 0;
    EXPECT_EQ(MsiGetProductInfoW(kProduct, INSTALLPROPERTY_VERSIONSTRING, nullptr, &length), ERROR_MORE_DATA);
    EXPECT_EQ(length, longVersion.size());
}

TEST_F(ProductInfoTest, MissingProductsPropertiesAndBadArgumentsAreTold) {
    WCHAR value[40];
    DWORD length = 40;
    EXPECT_EQ(MsiGetProductInfoW(kProduct, INSTALLPROPERTY_VERSIONSTRING, value, &length), ERROR_UNKNOWN_PRODUCT);
    Install(kProduct, u"1.0");
    EXPECT_EQ(MsiGetProductInfoW(kProduct, u"InstallLocation", value, &length), ERROR_UNKNOWN_PROPERTY);
    EXPECT_EQ(MsiGetProductInfoW(u"not a code", INSTALLPROPERTY_VERSIONSTRING, value, &length),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MsiGetProductInfoW(nullptr, INSTALLPROPERTY_VERSIONSTRING, value, &length), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MsiGetProductInfoW(kProduct, nullptr, value, &length), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MsiGetProductInfoW(kProduct, INSTALLPROPERTY_VERSIONSTRING, value, nullptr), ERROR_INVALID_PARAMETER);
}

}  // namespace
