-- When the returns of each quarter are due: the last day of the month after the quarter, for the IFTA
-- return and for the jurisdictions' own quarterly returns alike, but Oregon's weight-mile report, due on
-- the last day of the second month after the quarter.
-- Written by tools/taxrows/make_tax_rows.py; do not edit by hand.
insert into DueDates (Abbreviation, DueDay1, DueDay2, DueDay3, DueDay4, IFTADueDay1, IFTADueDay2, IFTADueDay3, IFTADueDay4)
    select Abbreviation, '04/30', '07/31', '10/31', '01/31', '04/30', '07/31', '10/31', '01/31' from Jurisdictions;
update DueDates set DueDay1='05/31', DueDay2='08/31', DueDay3='11/30', DueDay4='02/28' where Abbreviation='OR';
