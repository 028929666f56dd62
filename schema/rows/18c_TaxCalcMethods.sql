-- The weight-distance calculation methods that the shipped classes of New York and Oregon are written for.
-- Written by tools/taxrows/make_tax_rows.py; do not edit by hand.
update Jurisdictions set TaxCalcMethod='GWM' where Abbreviation='NY';
update Jurisdictions set TaxCalcMethod='UWM' where Abbreviation='OR';
