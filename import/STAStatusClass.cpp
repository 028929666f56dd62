#include "import/STAStatusClass.h"

#include "foundation/util/Messages.h"

bool STAStatusClass::SaveNewTrip() {
    // A trip begun here has no row yet (every other save of it ends it): its row is inserted by one statement
    // prepared once, without asking whether the table holds it.
    if (tripNumber_ != begun_) {
        return SaveTrip();
    }
    if (skipRows_) {
        begun_.clear();
        return true;
    }
    if (!insertPrepared_) {
        insert_.SetWhere("1 = 0");
        if (insert_.RunSelect()) insert_.DefaultRecord();
        insert_.CloseTable();
        insert_.BuildInsert();
        insertPrepared_ = insert_.Prepare();
        if (!insertPrepared_) {
            ShowError("Could not save record");
            return false;
        }
    }
    const Row row = CurrentRow();
    if (!WriteRow(row, insert_, false)) {
        ShowError("Could not save record");
        return false;
    }
    begun_.clear();
    return true;
}

short STAStatusClass::BeginTrip(const STARecord& record, const std::string& tripNumber) {
    if (!SaveNewTrip()) {
        state_ = 'B';
        return kPreviousNotSaved;
    }
    Reset();
    record_.CloseTable();
    tripNumber_ = tripNumber;
    begun_ = tripNumber;
    unit_ = record.unitID;
    startDate_ = record.date;
    endDate_ = record.endDate;
    startTime_ = record.time;
    endTime_ = record.endTime;
    return 0;
}
