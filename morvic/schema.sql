-- Staff and departments. Run against an existing empty database:
--   isql-fb -q -i morvic/schema.sql /path/to/morvic.fdb

-- codesce has no foreign key: an employee may name a department that has no
-- row.
create table employe (
  matricule varchar(3) character set utf8 not null,
  nom       varchar(30) character set utf8,
  salaire   integer,
  codesce   varchar(3) character set utf8,
  constraint pk_employe primary key (matricule)
);

create index ix_employe_codesce on employe (codesce);

create table service (
  code        varchar(3) character set utf8 not null,
  designation varchar(50) character set utf8,
  constraint pk_service primary key (code)
);

set term ^ ;

-- Null when the department has no employee.
create procedure sommesalaire (sce varchar(3) character set utf8)
returns (val integer)
as
begin
  select sum(salaire) from employe where codesce = :sce into :val;
  suspend;
end^

set term ; ^

commit;
