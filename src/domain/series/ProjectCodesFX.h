// Project codes (table ProjectCodes), the short code list bookings can refer to. Their keys come from
// the shared series of project codes. TProjectCodesFX keeps one shared opened list, gives every new
// row its key and dates, fills a project combo box and draws its items in each project's colour.
#pragma once

#include "domain/tables/BaseProjectCodesFX.h"
#include "platform/ui/StdCtrls.h"

// The object carried by one project item of a combo box, owned by that combo box.
class TProjectObject : public TComponent {
    VELMORA_CLASS(TProjectObject, TComponent)
public:
    explicit TProjectObject(TComponent* AOwner) : TComponent(AOwner) {}

    int ProjectColor = 0;
    String ProjectName;
    int ProjectNumberPK = 0;
};

class TProjectCodesFX : public TBaseProjectCodesFX {
    VELMORA_CLASS(TProjectCodesFX, TBaseProjectCodesFX)
public:
    explicit TProjectCodesFX(TComponent* AOwner, TXState* AState = nullptr);

    // Every project code (key, name, number, colour); the date does not restrict the list.
    void GetActiveProject(TDateTime aDate);
    // A new row of the client data set gets its key from the project-code series (made when
    // missing), period 0, and the hotel's system date as both dates.
    void ClientUpdate(TzqObserver* Sender, int32_t Msg, TObject* Data) override;

    // "No project" without object, then one item per project code: its colour as text, its project object.
    static void SetupProjectCombo(TComboBox* aCombobox);
    // Draws item Index of such a combo box on its canvas: white ground, the project's colour inside a
    // one-pixel margin, the project's name (or "No project") in the contrasting colour.
    static void ProjectComboBoxDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State,
                                        int FontSize);
    // Every project code, opened on the default session on first use.
    static TProjectCodesFX* Shared();
};

// "No project", as the resource texts give it.
String NoProjectText();

namespace ProjectCodesFX {
// Clears the shared list's variable; the shut-down frees the shared list.
void Initialization();
void Finalization();
}  // namespace ProjectCodesFX
