-- The calendar quarters; a description starts with the quarter's number, which is how a choice of it is read back.
insert into TaxPeriods (Quarter, Description, StartDay, EndDay) values
    (1, '1st Quarter', '01/01', '03/31'),
    (2, '2nd Quarter', '04/01', '06/30'),
    (3, '3rd Quarter', '07/01', '09/30'),
    (4, '4th Quarter', '10/01', '12/31');
