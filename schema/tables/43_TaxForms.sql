-- The tax-return forms of each jurisdiction: Quarter lists the digits of the quarters a form serves; FormID also
-- names the form's template. Read only.
create table TaxForms (
    Jurisdiction varchar(4) not null,
    Quarter varchar(4) not null default '1234',
    FormID varchar(12) not null,
    FormName varchar(60) not null default '',
    FuelSeparated varchar(1) not null default 'N',
    StateUnitsOnly varchar(1) not null default 'N',
    StatesInAlpha varchar(1) not null default 'N',
    AllStates varchar(1) not null default 'N',
    RefForm1 varchar(12),
    RefForm2 varchar(12),
    RefForm3 varchar(12),
    primary key (Jurisdiction, FormID)
);
