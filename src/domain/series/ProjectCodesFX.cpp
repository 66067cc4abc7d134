// The project codes (see ProjectCodesFX.h): the shared list, the key and dates of a new row, and the
// project combo box with its items drawn in each project's colour.
#include "domain/series/ProjectCodesFX.h"

#include "catalog/VelmoraFX.h"
#include "domain/controls/ComboBoxCL.h"
#include "domain/series/IdentityFX.h"
#include "domain/settings/HotelSetupTX.h"
#include "foundation/ColorCL.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

namespace {

// Keeps one opened project list for the process, fills in new project rows, and feeds and paints
// an owner-drawn project combo box. SetupProjectCombo and ProjectComboBoxDrawItem depend on each
// other: the first stores the colour as the item's text and the name in the attached object, the
// second reads both back. New rows take their key from the number series in TIdentityFX.
TUnitState<std::unique_ptr<TProjectCodesFX>> GShared;

void StartShared() { GShared.Set(std::make_unique<std::unique_ptr<TProjectCodesFX>>()); }

const TProjectCodesDef& Def() { return *VelmoraDef->ProjectCodes(); }

// A Null-safe reading of a combo item's object as a project.
const TProjectObject* ProjectOf(TObject* AObject) { return dynamic_cast<const TProjectObject*>(AObject); }

}  // namespace

String NoProjectText() { return LoadResString(u"ProjectCodesFX.63750", u"No project"); }

TProjectCodesFX::TProjectCodesFX(TComponent* AOwner, TXState* AState)
    : TBaseProjectCodesFX(AOwner, AState, StaticClass()) {}

// SetupProjectCombo reads PK_ProjectCode, Name and Color from this result by name, so these
// columns must stay.
void TProjectCodesFX::GetActiveProject(TDateTime /*aDate*/) {
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    select.Add(u"/*TProjectCodesFX.GetActiveProject)*/");
    select.Add(u" SELECT PK_ProjectCode");
    select.Add(u"   ,Name");
    select.Add(u"   ,Number");
    select.Add(u"   ,Color");
    select.Add(u" FROM ProjectCodes" + GetTableHintSQL());
    select.EndUpdate();
}

void TProjectCodesFX::ClientUpdate(TzqObserver* Sender, int32_t Msg, TObject* Data) {
    TBaseProjectCodesFX::ClientUpdate(Sender, Msg, Data);
    if (Msg != cmNewRecord) return;
    // The key is drawn as soon as the row is started, so an abandoned row can leave a gap. The
    // series uses -1 in place of a hotel.
    Properties->SetPK_ProjectCode(TIdentityFX::GetNextAutoCreate(idtProjectCode, -1, nullptr));
    Properties->SetPeriod(0);
    Properties->SetFromDate(THotelSetupTX::SystemDateGet());
    Properties->SetToDate(THotelSetupTX::SystemDateGet());
}

void TProjectCodesFX::SetupProjectCombo(TComboBox* aCombobox) {
    TComboBoxCL::ClearComboBox(aCombobox);
    // Reads through a query of its own, which leaves the cursor of the shared list alone.
    TProjectCodesFX q(nullptr);
    q.GetActiveProject(Now());
    TBasicClient* client = q.GetClient();
    client->Open();
    TStrings& items = aCombobox->GetItems();
    // Added without an object; the drawing code recognises the entry by that.
    items.Add(NoProjectText());
    for (client->First(); !client->Eof(); client->Next()) {
        auto* project = new TProjectObject(aCombobox);
        project->ProjectColor = client->FieldByName(Def().Color()).GetAsInteger();
        project->ProjectName = client->FieldByName(Def().Name()).GetAsString();
        project->ProjectNumberPK = client->FieldByName(Def().PK_ProjectCode()).GetAsInteger();
        // The text is the colour as a decimal number, so colour 255 is stored as "255"; the name
        // is shown only by the drawing method.
        items.AddObject(IntToStr(project->ProjectColor), project);
    }
}

void TProjectCodesFX::ProjectComboBoxDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState /*State*/,
                                              int FontSize) {
    auto* combo = dynamic_cast<TComboBox*>(Control);
    // An owner-drawn combo box can ask for index -1 when nothing is selected.
    if (combo == nullptr || Index < 0 || Index >= combo->GetItems().GetCount()) return;
    TCanvas& canvas = combo->GetCanvas();
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect(Rect);
    // One pixel less on each side leaves a white frame: 0,0,100,20 becomes 1,1,99,19.
    const TRect inner{Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1};
    int color = clWhite;
    // The "no project" text is no number, so that entry is painted white.
    if (!TryStrToInt(combo->GetItems().Get(Index), color)) color = clWhite;
    canvas.Brush().SetColor(color);
    canvas.Font().SetColor(TColorCL::GetContrastingColor(color));
    canvas.FillRect(inner);
    canvas.Font().SetSize(FontSize);
    const int x = inner.Left + (FontSize == 15 ? 5 : 2);
    const int y = inner.Top + (FontSize == 15 ? 5 : 1);
    const TProjectObject* project = ProjectOf(combo->GetItems().GetObject(Index));
    canvas.TextOut(x, y, project != nullptr ? project->ProjectName : NoProjectText());
}

TProjectCodesFX* TProjectCodesFX::Shared() {
    std::unique_ptr<TProjectCodesFX>& shared = GShared.GetMutable(StartShared);
    if (!shared) {
        auto list = std::make_unique<TProjectCodesFX>(nullptr, TXState::GetDefaultState());
        list->GetClient()->Open();
        // Stored only once opened, so a failed Open leaves the slot empty for another try.
        shared = std::move(list);
    }
    // The module keeps ownership; the pointer is valid until Finalization.
    return shared.get();
}

namespace ProjectCodesFX {

VELMORA_STARTUP_CODE void Initialization() { StartShared(); }

void Finalization() { GShared.Reset(); }

}  // namespace ProjectCodesFX
