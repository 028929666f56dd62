// Base of the tax-data builders, which fill work tables for one period in their constructors: the jurisdiction,
// the period bounds, the fleet and unit restriction switches and the rate period, found in a rate table and
// checked when asked. A builder that fails throws xmsg with a text for the user.
#pragma once

#include "foundation/db/DB_Query.h"

#include <stdexcept>
#include <string>
#include <string_view>

class DB_General;
extern DB_General gDatabase;

// The message exception of the tax builders: what() is the text shown to the user.
class xmsg : public std::runtime_error {
public:
    explicit xmsg(const std::string& text) : std::runtime_error(text) {}
    std::string why() const { return what(); }
};

// The latest rate period of a rate table at or before (year, quarter), restricted to a jurisdiction when one is
// given; a year of 1900 puts no bound on the period. True, with year and quarter moved to that period, when the
// table has one; false (and both unchanged) otherwise or when a select fails, which sets `failed` when given. The
// table is one of the program's own rate tables ("TaxRates", "WeightDistRates").
bool FindRatePeriod(DB_General& db, std::string_view rateTable, std::string_view jurisdiction, int& year,
                    short& quarter, bool* failed = nullptr);

class TaxDataBase {
public:
    // Keeps the arguments (the jurisdiction and the restriction texts by reference: the caller keeps them alive);
    // the rate period starts as the quarter of the end bound. With checkRates, moves it to the latest period of
    // the rate table at or before that quarter, or throws "No tax rates for selected period" (with " for " and
    // the jurisdiction when one is given), or "Unable to select rates" (with " for " and the jurisdiction when
    // one is given) when the rate table cannot be read. Only whether a restriction text is empty matters.
    TaxDataBase(const std::string& jurisdiction, std::string_view periodStart, std::string_view periodEnd,
                std::string_view rateTable, const std::string& fleetRestriction,
                const std::string& unitRestriction, bool checkRates, DB_General& db = gDatabase);
    virtual ~TaxDataBase();
    TaxDataBase(const TaxDataBase&) = delete;
    TaxDataBase& operator=(const TaxDataBase&) = delete;

    // See the free function; the jurisdiction and the rate period are this builder's.
    bool FindRatePeriod(std::string_view rateTable);

    const std::string& PeriodStart() const { return periodStart_; }
    const std::string& PeriodEnd() const { return periodEnd_; }
    int RateYear() const { return rateYear_; }
    short RateQuarter() const { return rateQuarter_; }

protected:
    // The text of a failure, followed by " for " and the jurisdiction when the builder has one: a builder over
    // every jurisdiction names none rather than ending its message on "for ".
    std::string FailureText(std::string text) const;
    // The condition that puts a date column of `table` inside the period (see PeriodCondition).
    std::string InPeriod(const char* table, std::string_view column) const;
    // Runs one statement of the builder on its connection; true when the database reported no error.
    bool Run(const std::string& statement);
    DB_General& Database() const { return db_; }

    DB_Query work_;
    const std::string& jurisdiction_;
    const std::string& fleetRestriction_;
    const std::string& unitRestriction_;

private:
    std::string periodStart_;
    std::string periodEnd_;
    int rateYear_ = 0;
    short rateQuarter_ = 0;
    DB_General& db_;
};
