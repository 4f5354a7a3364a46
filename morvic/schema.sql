-- Staff and departments. Run against an existing empty database:
--   isql-fb -q -i morvic/schema.sql /path/to/morvic.fdb

-- Names in French order: letters first, accents and then case only breaking ties, so that
-- "Éric" stands with the E's and "Marie-Christine" before "MMMM".
create collation ordre_francais for utf8 from unicode 'LOCALE=fr_FR';

create domain nom_employe as varchar(30) character set utf8 collate ordre_francais;

create domain designation_service as varchar(50) character set utf8 collate ordre_francais;

-- codesce has no foreign key: books written by other programs may hold employees of a
-- department that has no row, and they keep showing as they are. The triggers below keep
-- the departments and their employees together instead.
create table employe (
  matricule varchar(3) character set utf8 not null,
  nom       nom_employe,
  salaire   integer,
  codesce   varchar(3) character set utf8,
  constraint pk_employe primary key (matricule)
);

create index ix_employe_codesce on employe (codesce);

create table service (
  code        varchar(3) character set utf8 not null,
  designation designation_service,
  constraint pk_service primary key (code)
);

create exception personnel_refuse 'Modification refusée';

set term ^ ;

-- Added up in 64 bits: a department's salaries may pass 2^31. Null when the department has
-- no employee.
create procedure sommesalaire (sce varchar(3) character set utf8)
returns (val bigint)
as
begin
  select sum(cast(salaire as bigint)) from employe where codesce = :sce into :val;
  suspend;
end^

-- The key says which value is taken, before the engine's own refusal, which names no field.
create trigger employe_matricule_unique for employe
active before insert or update position 0
as
begin
  if ((inserting or new.matricule is distinct from old.matricule)
      and exists (select 1 from employe where matricule = new.matricule)) then
    exception personnel_refuse 'Ce matricule existe déjà';
end^

create trigger service_code_unique for service
active before insert or update position 0
as
begin
  if ((inserting or new.code is distinct from old.code)
      and exists (select 1 from service where code = new.code)) then
    exception personnel_refuse 'Ce code de service existe déjà';
end^

-- A department's new code goes to its employees in the same transaction, whoever renames it.
create trigger service_renomme for service
active after update position 0
as
begin
  if (new.code is distinct from old.code) then
    update employe set codesce = new.code where codesce = old.code;
end^

-- A department that still has employees stays, so that none is left without one.
create trigger service_supprime for service
active before delete position 0
as
declare variable nombre integer;
begin
  select count(*) from employe where codesce = old.code into :nombre;
  if (nombre = 1) then
    exception personnel_refuse 'Le service ' || old.code || ' a encore 1 employé : affectez-le ailleurs d''abord';
  if (nombre > 1) then
    exception personnel_refuse
      'Le service ' || old.code || ' a encore ' || nombre || ' employés : affectez-les ailleurs d''abord';
end^

set term ; ^

commit;
