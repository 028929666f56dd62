-- When each jurisdiction's returns are due, per quarter, as MM/DD: the interstate (non-IFTA) return and the IFTA
-- return. Read only.
create table DueDates (
    Abbreviation varchar(4) not null primary key references Jurisdictions (Abbreviation),
    DueDay1 varchar(5),
    DueDay2 varchar(5),
    DueDay3 varchar(5),
    DueDay4 varchar(5),
    IFTADueDay1 varchar(5),
    IFTADueDay2 varchar(5),
    IFTADueDay3 varchar(5),
    IFTADueDay4 varchar(5)
);
