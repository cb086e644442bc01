/*
 * Keeps a print job's page range in the print dialog it owns. The bounds are clamped into
 * 1..0xFFFF and stored as WORDs. The first and last pages come from the user's range when
 * PrintRange() is true, held inside those bounds, and are the bounds themselves otherwise.
 */
#include "platform/appframe/CPrintInfo.h"

#include <algorithm>

#include "platform/appframe/CPrintDialog.h"

namespace win {

namespace {

// A maximum page of this value is what MaxPageKnown reports as not known; SetMaxPage(100000) also
// lands here after clamping.
constexpr UINT kUnknownMaxPage = 0xFFFF;

} // namespace

// The framework's print dialog prints the whole document: no page numbers, no
// selection, no file output.
CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE)) {}

CPrintInfo::~CPrintInfo() { delete m_pPD; }

void CPrintInfo::SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = WORD(std::clamp(nMinPage, 1u, kUnknownMaxPage)); }

void CPrintInfo::SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = WORD(std::clamp(nMaxPage, 1u, kUnknownMaxPage)); }

UINT CPrintInfo::GetMinPage() const { return m_pPD->m_pd.nMinPage; }

UINT CPrintInfo::GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }

bool CPrintInfo::MaxPageKnown() const { return m_pPD->m_pd.nMaxPage != kUnknownMaxPage; }

UINT CPrintInfo::GetFromPage() const
{
    if (m_pPD->PrintRange())
        return std::max<UINT>(m_pPD->m_pd.nFromPage, GetMinPage());
    return GetMinPage();
}

UINT CPrintInfo::GetToPage() const
{
    if (m_pPD->PrintRange())
        return std::min<UINT>(m_pPD->m_pd.nToPage, GetMaxPage());
    return GetMaxPage();
}

} // namespace win
