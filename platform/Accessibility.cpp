/*
 * Names a control for screen readers through the oleacc annotation service, holding COM and the
 * service's interface only for the length of each call.
 */
#include "platform/Accessibility.h"

#include <oleacc.h>

namespace {

// The service's interface, released on leaving.
class AccPropServices {
public:
    AccPropServices() {
        if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IAccPropServices, reinterpret_cast<void**>(&m_p))))
            m_p = nullptr;
    }
    ~AccPropServices() {
        if (m_p)
            m_p->Release();
    }
    AccPropServices(const AccPropServices&) = delete;
    AccPropServices& operator=(const AccPropServices&) = delete;
    IAccPropServices* Get() const { return m_p; }

private:
    IAccPropServices* m_p = nullptr;
};

} // namespace

// S_FALSE, for COM already started on this thread, counts as success too and needs its own
// CoUninitialize; a refusal, as when the thread has another threading model, must not be balanced.
ComApartment::ComApartment()
    : m_bOwned(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() {
    if (m_bOwned)
        ::CoUninitialize();
}

bool SetAccessibleNameOs(HWND control, const std::wstring& name) {
    // The order matters: services is destroyed first, so the interface is released before COM is
    // closed.
    const ComApartment com;
    const AccPropServices services;
    return services.Get() &&
           SUCCEEDED(services.Get()->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                                                    CHILDID_SELF, PROPID_ACC_NAME, name.c_str()));
}
