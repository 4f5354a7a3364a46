-- The main accounts of the French general chart of accounts (plan comptable
-- général), each with its type: 1 Actif, 2 Passif, 3 Charges, 4 Produits.
-- New embedded books start with them; to give them to new server books too:
--   isql-fb -q -i compta/planComptable.sql localhost:/srv/firebird/compta.fdb

-- Classe 1 : capitaux
insert into compte values ('101', 'Capital', 2);
insert into compte values ('104', 'Primes liées au capital social', 2);
insert into compte values ('1061', 'Réserve légale', 2);
insert into compte values ('1068', 'Autres réserves', 2);
insert into compte values ('108', 'Compte de l''exploitant', 2);
insert into compte values ('110', 'Report à nouveau (solde créditeur)', 2);
insert into compte values ('119', 'Report à nouveau (solde débiteur)', 2);
insert into compte values ('12', 'Résultat de l''exercice', 2);
insert into compte values ('131', 'Subventions d''équipement', 2);
insert into compte values ('151', 'Provisions pour risques', 2);
insert into compte values ('164', 'Emprunts auprès des établissements de crédit', 2);
insert into compte values ('165', 'Dépôts et cautionnements reçus', 2);

-- Classe 2 : immobilisations
insert into compte values ('201', 'Frais d''établissement', 1);
insert into compte values ('205', 'Concessions, brevets, licences, logiciels', 1);
insert into compte values ('207', 'Fonds commercial', 1);
insert into compte values ('211', 'Terrains', 1);
insert into compte values ('213', 'Constructions', 1);
insert into compte values ('215', 'Installations techniques, matériel et outillage', 1);
insert into compte values ('2182', 'Matériel de transport', 1);
insert into compte values ('2183', 'Matériel de bureau et matériel informatique', 1);
insert into compte values ('2184', 'Mobilier', 1);
insert into compte values ('261', 'Titres de participation', 1);
insert into compte values ('275', 'Dépôts et cautionnements versés', 1);
insert into compte values ('280', 'Amortissements des immobilisations incorporelles', 1);
insert into compte values ('281', 'Amortissements des immobilisations corporelles', 1);

-- Classe 3 : stocks
insert into compte values ('310', 'Matières premières', 1);
insert into compte values ('370', 'Stocks de marchandises', 1);

-- Classe 4 : tiers
insert into compte values ('401', 'Fournisseurs', 2);
insert into compte values ('404', 'Fournisseurs d''immobilisations', 2);
insert into compte values ('408', 'Fournisseurs, factures non parvenues', 2);
insert into compte values ('409', 'Fournisseurs débiteurs', 1);
insert into compte values ('411', 'Clients', 1);
insert into compte values ('416', 'Clients douteux ou litigieux', 1);
insert into compte values ('418', 'Clients, produits non encore facturés', 1);
insert into compte values ('419', 'Clients créditeurs', 2);
insert into compte values ('421', 'Personnel, rémunérations dues', 2);
insert into compte values ('425', 'Personnel, avances et acomptes', 1);
insert into compte values ('431', 'Sécurité sociale', 2);
insert into compte values ('437', 'Autres organismes sociaux', 2);
insert into compte values ('444', 'Etat, impôts sur les bénéfices', 2);
insert into compte values ('44551', 'TVA à décaisser', 2);
insert into compte values ('44562', 'TVA déductible sur immobilisations', 1);
insert into compte values ('44566', 'TVA déductible sur autres biens et services', 1);
insert into compte values ('44567', 'Crédit de TVA à reporter', 1);
insert into compte values ('44571', 'TVA collectée', 2);
insert into compte values ('447', 'Autres impôts, taxes et versements assimilés', 2);
insert into compte values ('455', 'Associés, comptes courants', 2);
insert into compte values ('467', 'Autres comptes débiteurs ou créditeurs', 2);
insert into compte values ('471', 'Compte d''attente', 1);
insert into compte values ('486', 'Charges constatées d''avance', 1);
insert into compte values ('487', 'Produits constatés d''avance', 2);
insert into compte values ('491', 'Dépréciations des comptes de clients', 1);

-- Classe 5 : financiers
insert into compte values ('503', 'Valeurs mobilières de placement', 1);
insert into compte values ('512', 'Banque', 1);
insert into compte values ('519', 'Concours bancaires courants', 2);
insert into compte values ('530', 'Caisse', 1);
insert into compte values ('580', 'Virements internes', 1);

-- Classe 6 : charges
insert into compte values ('601', 'Achats de matières premières', 3);
insert into compte values ('603', 'Variation des stocks', 3);
insert into compte values ('604', 'Achats d''études et prestations de services', 3);
insert into compte values ('606', 'Achats non stockés de matières et fournitures', 3);
insert into compte values ('607', 'Achats de marchandises', 3);
insert into compte values ('609', 'Rabais, remises et ristournes obtenus sur achats', 3);
insert into compte values ('611', 'Sous-traitance générale', 3);
insert into compte values ('613', 'Locations', 3);
insert into compte values ('615', 'Entretien et réparations', 3);
insert into compte values ('616', 'Primes d''assurances', 3);
insert into compte values ('622', 'Rémunérations d''intermédiaires et honoraires', 3);
insert into compte values ('623', 'Publicité, publications, relations publiques', 3);
insert into compte values ('624', 'Transports de biens', 3);
insert into compte values ('625', 'Déplacements, missions et réceptions', 3);
insert into compte values ('626', 'Frais postaux et de télécommunications', 3);
insert into compte values ('627', 'Services bancaires et assimilés', 3);
insert into compte values ('635', 'Autres impôts, taxes et versements assimilés', 3);
insert into compte values ('641', 'Rémunérations du personnel', 3);
insert into compte values ('645', 'Charges de sécurité sociale et de prévoyance', 3);
insert into compte values ('658', 'Charges diverses de gestion courante', 3);
insert into compte values ('661', 'Charges d''intérêts', 3);
insert into compte values ('671', 'Charges exceptionnelles sur opérations de gestion', 3);
insert into compte values ('681', 'Dotations aux amortissements et provisions', 3);
insert into compte values ('695', 'Impôts sur les bénéfices', 3);

-- Classe 7 : produits
insert into compte values ('701', 'Ventes de produits finis', 4);
insert into compte values ('706', 'Prestations de services', 4);
insert into compte values ('707', 'Ventes de marchandises', 4);
insert into compte values ('708', 'Produits des activités annexes', 4);
insert into compte values ('709', 'Rabais, remises et ristournes accordés', 4);
insert into compte values ('740', 'Subventions d''exploitation', 4);
insert into compte values ('758', 'Produits divers de gestion courante', 4);
insert into compte values ('764', 'Revenus des valeurs mobilières de placement', 4);
insert into compte values ('768', 'Autres produits financiers', 4);
insert into compte values ('771', 'Produits exceptionnels sur opérations de gestion', 4);
insert into compte values ('775', 'Produits des cessions d''éléments d''actif', 4);
insert into compte values ('781', 'Reprises sur amortissements et provisions', 4);

commit;
