#include "tax/TaxForm.h"

void TaxForm::Clear() {
    FormID.clear();
    FormName.clear();
    RefForm1.clear();
    RefForm2.clear();
    RefForm3.clear();
    FuelSeparated = false;
}
