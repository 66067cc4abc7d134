// The shared module as a host sees it: loaded at run time, its exports found by name, a voucher file
// written through them and a failing export's daily-log line.
#include "export/ExportFixture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

class ModuleTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        Handle = dlopen(KVO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(Handle, nullptr) << dlerror();
    }
    void TearDown() override {
        if (Handle) dlclose(Handle);
        ExportTest::TearDown();
    }
    template <class F> F* Fn(const char* name) {
        void* p = dlsym(Handle, name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<F*>(p);
    }
    void* Handle = nullptr;
};

TEST_F(ModuleTest, ExportsWriteAVoucherFileAndLogTheirFailures) {
    using RecFn = KVOBool(void*);
    using PRecFn = KVOBool(void**, int32_t);
    using FooterFn = KVOBool(void**);
    using DecSepFn = uint16_t(uint16_t);
    for (const char* name : {"WriteInvoiceFooter", "WriteCustomerFooter", "OpenInvoiceFile", "WriteInvoiceHeader",
                             "WriteInvoiceLine", "CloseInvoiceFile", "OpenCustomerFile", "WriteCustomerHeader",
                             "WriteCustomerLine", "CloseCustomerFile", "SetInvoiceVars"})
        EXPECT_NE(dlsym(Handle, name), nullptr) << name;
    EXPECT_EQ(dlsym(Handle, "WriteLog"), nullptr);  // nothing of the library leaks out

    EXPECT_EQ(Fn<DecSepFn>("GetDecSep")(u','), u'.');
    EXPECT_EQ(Fn<KVOBool(const void*)>("WriteInvoiceFooter")(nullptr), 1);
    void* p = VoucherBytes();
    ASSERT_EQ(Fn<PRecFn>("SetBookKeepingVars")(&p, 0), 1);
    ASSERT_EQ(Fn<RecFn>("OpenBookKeepingFile")(p), 1);
    ASSERT_EQ(Fn<RecFn>("WriteBookKeepingHeader")(p), 1);
    // The module keeps its own clock, so its lines (750 ms each) are left to the library's tests.
    ASSERT_EQ(Fn<FooterFn>("WriteBookKeepingFooter")(&p), 1);  // nothing to balance
    ASSERT_EQ(Fn<RecFn>("CloseBookKeepingFile")(p), 1);
    EXPECT_EQ(ReadBytes(OutFile(VoucherSuffix)), "@VOUCHER\r\n");
    EXPECT_EQ(Fn<RecFn>("CloseBookKeepingFile")(p), 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("\tError \t: Cannot close KVO Bookkeeping Export File. - File not open\r\n"), std::string::npos);
}

}  // namespace
