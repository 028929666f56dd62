-- The tax returns' and tax rates' selection.
insert into SelectionOptions (SelectionCode, TaxQuarter, TaxYear) values ('RET', 1, 2026);
