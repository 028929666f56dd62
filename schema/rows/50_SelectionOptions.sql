-- The tax return's selection row: the whole company until fleets are chosen.
-- Written by tools/taxrows/make_tax_rows.py from tools/taxrows/data; do not edit by hand.
insert into SelectionOptions (SelectionCode, TaxQuarter, TaxYear, RestrictByFleets) values
    ('RET', '1st Quarter', 2026, 'N');
