// Compiled-in rows of the error-code catalogue and the cleaning tiers of its domains.
//
// Each row reads: code, severity, applies to "File", applies to "TARVIN5", applies to "TARVIN",
// owning domain, keyword tags. Rows are grouped by code prefix, one group per application area.
#include "CheckRepErrorStaticData.h"

namespace zax_cln_internal {

// clang-format off
const CheckRepStaticRow kCheckRepMainTable[] = {
    // Document-level checks of the check and clean facility itself
    {"DOC_0", 2, 1, 1, 1, "Check and Clean", "Specification,Update"},
    {"DOC_1", 0, 0, 1, 1, "Check and Clean", "Specification"},
    {"DOC_2", 2, 1, 1, 1, "Check and Clean", "Specification"},
    {"DOC_3", 2, 1, 1, 1, "Check and Clean", "Specification"},
    {"DOC_4", 1, 1, 1, 1, "Check and Clean", "GhostLinks,Specification"},
    {"DOC_5", 2, 1, 1, 1, "Check and Clean", "Specification,Update"},

    // Object modelling: containers, objects and their life cycle
    {"OBM_0", 3, 0, 1, 1, "Object Modelling", "GhostLinks,Specification"},
    {"OBM_2", 3, 1, 1, 1, "Object Modelling", "GhostLinks,PCS,Specification"},
    {"OBM_3", 2, 1, 0, 0, "Object Modelling", "Specification"},
    {"OBM_4", 2, 0, 1, 1, "Object Modelling", "Specification"},
    {"OBM_5", 2, 0, 1, 1, "Object Modelling", "GhostLinks,Specification"},
    {"OBM_6", 3, 0, 1, 1, "Object Modelling", "Specification"},
    {"OBM_8", 2, 0, 1, 1, "Object Modelling", "Specification,GhostLinks"},
    {"OBM_9", 2, 1, 0, 0, "Object Modelling", "Specification"},
    {"OBM_10", 1, 1, 0, 0, "Object Modelling", "Update,GhostLinks,Specification"},
    {"OBM_11", 3, 1, 0, 0, "Object Modelling", "Update,Specification"},
    {"OBM_13", 1, 1, 0, 0, "Object Modelling", "Specification"},

    // Feature modelling core: feature attributes, links and the update graph
    {"SPM_0", 3, 0, 1, 1, "Specification Modelling", "Specification"},
    {"SPM_1", 2, 0, 1, 1, "Specification Modelling", "Specification,PCS"},
    {"SPM_2", 2, 0, 1, 1, "Specification Modelling", "PCS,GhostLinks,Specification"},
    {"SPM_3", 1, 0, 1, 1, "Specification Modelling", "GhostLinks,Specification"},
    {"SPM_4", 2, 1, 0, 0, "Specification Modelling", "Academia,Specification"},
    {"SPM_5", 2, 0, 1, 1, "Specification Modelling", "PCS,GhostLinks,Specification"},
    {"SPM_6", 2, 1, 1, 1, "Specification Modelling", "Update,GhostLinks,Specification"},
    {"SPM_7", 2, 0, 1, 1, "Specification Modelling", "Specification,PCS"},
    {"SPM_8", 2, 1, 0, 0, "Specification Modelling", "Update,Specification"},
    {"SPM_9", 1, 1, 1, 1, "Specification Modelling", "Specification,Update"},
    {"SPM_11", 1, 1, 0, 0, "Specification Modelling", "Specification"},
    {"SPM_13", 3, 0, 1, 1, "Specification Modelling", "GhostLinks,Specification"},
    {"SPM_14", 1, 1, 0, 0, "Specification Modelling", "Specification"},
    {"SPM_15", 3, 1, 0, 0, "Specification Modelling", "Specification"},
    {"SPM_16", 2, 0, 1, 1, "Specification Modelling", "PCS,Update,GhostLinks,Specification"},

    // Aggregation of features under their owners
    {"AGG_1", 2, 0, 1, 1, "Aggregation", "Update,Specification"},
    {"AGG_3", 2, 1, 1, 1, "Aggregation", "Specification"},
    {"AGG_4", 3, 0, 1, 1, "Aggregation", "Specification"},
    {"AGG_6", 2, 1, 0, 0, "Aggregation", "Update,Specification"},

    // Topology: cells, bodies and journals
    {"TPO_0", 1, 0, 1, 1, "Topology", "Specification"},
    {"TPO_3", 1, 0, 1, 1, "Topology", "Specification"},
    {"TPO_4", 2, 0, 1, 1, "Topology", "Specification"},
    {"TPO_5", 2, 1, 0, 0, "Topology", "LinksMngt,Specification"},
    {"TPO_6", 2, 1, 0, 0, "Topology", "Specification"},
    {"TPO_8", 2, 1, 0, 0, "Topology", "Specification"},
    {"TPO_9", 2, 1, 1, 1, "Topology", "GhostLinks,Specification"},
    {"TPO_10", 0, 0, 1, 1, "Topology", "Specification"},
    {"TPO_11", 3, 1, 0, 0, "Topology", "Specification"},
    {"TPO_12", 1, 1, 0, 0, "Topology", "Specification"},
    {"TPO_13", 2, 1, 0, 0, "Topology", "Specification,Update"},
    {"TPO_14", 2, 1, 0, 0, "Topology", "GhostLinks,Specification"},
    {"TPO_15", 3, 1, 0, 0, "Topology", "GhostLinks,Specification"},
    {"TPO_16", 3, 1, 1, 1, "Topology", "Specification"},

    // Mechanical generic naming of sub-elements
    {"MGN_0", 2, 1, 0, 0, "Generic Naming", "Specification"},
    {"MGN_1", 2, 1, 1, 1, "Generic Naming", "Update,GhostLinks,Specification"},
    {"MGN_3", 1, 1, 0, 0, "Generic Naming", "Specification"},
    {"MGN_4", 3, 0, 1, 1, "Generic Naming", "Specification"},
    {"MGN_5", 1, 1, 1, 1, "Generic Naming", "Specification,Update"},
    {"MGN_6", 2, 1, 1, 1, "Generic Naming", "Specification"},
    {"MGN_7", 3, 1, 1, 1, "Generic Naming", "Update,GhostLinks,Specification"},
    {"MGN_9", 2, 0, 1, 1, "Generic Naming", "Specification"},
    {"MGN_10", 3, 1, 1, 1, "Generic Naming", "Specification"},
    {"MGN_11", 3, 1, 1, 1, "Generic Naming", "Specification,Update"},

    // Knowledge: parameters, formulas, rules and checks
    {"KNR_0", 2, 1, 0, 0, "Knowledge Rules", "Specification"},
    {"KNR_1", 1, 1, 0, 0, "Knowledge Rules", "Specification,Update"},
    {"KNR_3", 2, 1, 1, 1, "Knowledge Rules", "Specification"},
    {"KNR_6", 1, 1, 0, 0, "Knowledge Rules", "Specification"},
    {"KNR_7", 1, 1, 1, 1, "Knowledge Rules", "Specification,PCS"},
    {"KNR_8", 2, 1, 0, 0, "Knowledge Rules", "Specification"},
    {"KNR_9", 1, 0, 1, 1, "Knowledge Rules", "Specification"},
    {"KNR_10", 2, 1, 0, 0, "Knowledge Rules", "Specification,GhostLinks"},
    {"KNR_11", 2, 1, 1, 1, "Knowledge Rules", "GhostLinks,Specification"},
    {"KNR_12", 3, 1, 0, 0, "Knowledge Rules", "Specification"},
    {"KNR_13", 1, 1, 0, 0, "Knowledge Rules", "GhostLinks,Specification"},
    {"KNR_14", 1, 1, 0, 0, "Knowledge Rules", "Specification"},

    // Product structure: components, instances and links
    {"PST_0", 2, 1, 0, 0, "Product Structure", "PCS,Specification"},
    {"PST_1", 1, 0, 1, 1, "Product Structure", "Specification"},
    {"PST_2", 2, 1, 0, 0, "Product Structure", "Update,Specification"},
    {"PST_4", 3, 1, 0, 0, "Product Structure", "Specification"},
    {"PST_5", 1, 1, 0, 0, "Product Structure", "Specification"},
    {"PST_7", 2, 1, 0, 0, "Product Structure", "GhostLinks,Specification"},
    {"PST_8", 2, 0, 1, 1, "Product Structure", "Specification"},
    {"PST_10", 3, 1, 1, 1, "Product Structure", "Specification"},
    {"PST_11", 3, 0, 1, 1, "Product Structure", "Specification"},
    {"PST_12", 3, 1, 0, 0, "Product Structure", "PCS,GhostLinks,Specification"},
    {"PST_13", 3, 1, 0, 1, "Product Structure", "Specification"},

    // Solid modelling: bodies, sketch-based and boolean features
    {"PDS_0", 1, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDS_1", 2, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDS_2", 2, 1, 0, 0, "Solid Modelling", "Specification"},
    {"PDS_3", 2, 1, 0, 1, "Solid Modelling", "PCS,Specification"},
    {"PDS_5", 3, 1, 0, 0, "Solid Modelling", "Specification,Update"},
    {"PDS_6", 3, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDS_7", 2, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDS_8", 2, 1, 0, 0, "Solid Modelling", "GhostLinks,Specification"},
    {"PDS_9", 3, 1, 0, 0, "Solid Modelling", "GhostLinks,Specification"},
    {"PDS_10", 1, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDS_11", 2, 1, 1, 1, "Solid Modelling", "Specification,Update"},
    {"PDS_12", 2, 1, 0, 0, "Solid Modelling", "GhostLinks,Specification"},
    {"PDS_13", 1, 1, 1, 1, "Solid Modelling", "GhostLinks,Specification"},
    {"PDS_15", 1, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDS_16", 3, 1, 0, 0, "Solid Modelling", "Specification"},
    {"PDS_17", 1, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDS_18", 3, 0, 1, 1, "Solid Modelling", "Specification,GhostLinks"},
    {"PDS_19", 2, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDS_20", 1, 1, 0, 0, "Solid Modelling", "GhostLinks,Specification"},
    {"PDS_21", 3, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDS_22", 1, 0, 1, 1, "Solid Modelling", "Specification,GhostLinks,PCS"},
    {"PDS_23", 2, 1, 0, 0, "Solid Modelling", "Update,Specification"},
    {"PDS_24", 3, 0, 1, 1, "Solid Modelling", "PCS,Specification"},
    {"PDS_25", 3, 1, 0, 0, "Solid Modelling", "GhostLinks,Specification"},
    {"PDS_26", 2, 1, 0, 0, "Solid Modelling", "Specification"},
    {"PDS_28", 2, 1, 0, 0, "Solid Modelling", "Specification,Update"},
    {"PDS_29", 2, 1, 0, 0, "Solid Modelling", "Update,Specification"},
    {"PDS_30", 1, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDS_31", 2, 0, 1, 1, "Solid Modelling", "GhostLinks,Specification,Update"},
    {"PDS_32", 1, 1, 1, 1, "Solid Modelling", "Specification"},
    {"PDS_33", 1, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDS_34", 2, 1, 0, 0, "Solid Modelling", "Specification"},

    // Solid modelling: transformation and pattern features
    {"PDF_0", 1, 1, 0, 0, "Solid Modelling", "GhostLinks,Specification"},
    {"PDF_1", 1, 1, 0, 0, "Solid Modelling", "Specification"},
    {"PDF_2", 1, 1, 0, 0, "Solid Modelling", "Specification"},
    {"PDF_3", 1, 1, 0, 0, "Solid Modelling", "Specification,Update"},
    {"PDF_4", 2, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDF_5", 3, 1, 0, 0, "Solid Modelling", "Specification"},
    {"PDF_6", 3, 1, 0, 0, "Solid Modelling", "Specification"},
    {"PDF_7", 3, 1, 0, 0, "Solid Modelling", "Update,Specification"},
    {"PDF_8", 3, 1, 1, 1, "Solid Modelling", "Specification"},
    {"PDF_9", 2, 1, 1, 1, "Solid Modelling", "Specification,PCS"},
    {"PDF_10", 1, 1, 1, 1, "Solid Modelling", "GhostLinks,Specification"},
    {"PDF_11", 2, 1, 1, 1, "Solid Modelling", "Specification"},
    {"PDF_13", 2, 0, 1, 1, "Solid Modelling", "LinksMngt,Specification"},
    {"PDF_14", 3, 1, 1, 1, "Solid Modelling", "Update,Specification"},
    {"PDF_15", 3, 0, 1, 1, "Solid Modelling", "Specification,GhostLinks,Update"},
    {"PDF_16", 2, 1, 0, 0, "Solid Modelling", "GhostLinks,Specification"},
    {"PDF_17", 3, 1, 0, 0, "Solid Modelling", "Update,Specification"},
    {"PDF_18", 3, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDF_19", 1, 1, 0, 0, "Solid Modelling", "Specification"},
    {"PDF_20", 1, 1, 0, 0, "Solid Modelling", "GhostLinks,Specification"},
    {"PDF_23", 3, 1, 0, 0, "Solid Modelling", "Specification"},
    {"PDF_24", 1, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDF_25", 3, 0, 1, 1, "Solid Modelling", "Specification"},
    {"PDF_26", 3, 0, 1, 1, "Solid Modelling", "Update,Specification"},
    {"PDF_27", 2, 0, 1, 1, "Solid Modelling", "GhostLinks,Specification"},
    {"PDF_28", 2, 1, 0, 0, "Solid Modelling", "Update,Specification"},
    {"PDF_29", 2, 1, 0, 0, "Solid Modelling", "Specification"},
    {"PDF_30", 3, 1, 0, 0, "Solid Modelling", "Specification"},
    {"PDF_31", 2, 1, 0, 0, "Solid Modelling", "Specification"},
    {"PDF_32", 2, 0, 1, 1, "Solid Modelling", "Update,GhostLinks,Specification"},
    {"PDF_33", 3, 0, 1, 1, "Solid Modelling", "Specification"},

    // Solid modelling: dress-up features (chamfers, fillets, drafts, shells)
    {"DCH_0", 2, 0, 1, 1, "Solid Modelling", "GhostLinks,Specification"},
    {"DCH_1", 2, 0, 1, 1, "Solid Modelling", "Specification"},
    {"DCH_2", 1, 1, 0, 0, "Solid Modelling", "Specification"},
    {"DCH_4", 1, 1, 0, 0, "Solid Modelling", "Specification"},
    {"DCH_5", 2, 1, 1, 1, "Solid Modelling", "Update,GhostLinks,Specification"},
    {"DCH_6", 3, 0, 1, 1, "Solid Modelling", "Specification"},
    {"DCH_7", 1, 0, 1, 1, "Solid Modelling", "Specification"},
    {"DCH_8", 1, 1, 0, 0, "Solid Modelling", "Specification,GhostLinks,Update,PCS"},
    {"DCH_9", 2, 1, 1, 1, "Solid Modelling", "PCS,Specification"},
    {"DCH_10", 2, 1, 0, 0, "Solid Modelling", "Specification,Update"},
    {"DCH_11", 3, 1, 1, 1, "Solid Modelling", "GhostLinks,Specification"},
    {"DCH_13", 2, 0, 1, 1, "Solid Modelling", "Specification"},
    {"DCH_14", 1, 1, 0, 0, "Solid Modelling", "Specification,PCS"},
    {"DCH_15", 2, 1, 1, 1, "Solid Modelling", "GhostLinks,Specification"},
    {"DCH_16", 1, 1, 0, 0, "Solid Modelling", "Specification"},
    {"DCH_17", 2, 1, 0, 0, "Solid Modelling", "GhostLinks,Specification"},
    {"DCH_18", 2, 1, 0, 0, "Solid Modelling", "Specification,Update"},
    {"DCH_19", 2, 1, 0, 0, "Solid Modelling", "Specification"},
    {"DCH_20", 1, 1, 0, 0, "Solid Modelling", "Specification"},
    {"DCH_21", 3, 0, 1, 1, "Solid Modelling", "GhostLinks,Specification"},
    {"DCH_22", 1, 0, 1, 1, "Solid Modelling", "GhostLinks,PCS,Specification,Update"},
    {"DCH_23", 1, 1, 1, 1, "Solid Modelling", "GhostLinks,Specification"},
    {"DCH_24", 2, 0, 1, 1, "Solid Modelling", "Specification"},
    {"DCH_25", 2, 0, 1, 1, "Solid Modelling", "Specification"},
    {"DCH_26", 2, 1, 0, 0, "Solid Modelling", "Specification"},
    {"DCH_28", 1, 0, 1, 1, "Solid Modelling", "Update,Specification"},
    {"DCH_29", 3, 1, 0, 0, "Solid Modelling", "Specification"},
    {"DCH_30", 3, 1, 0, 0, "Solid Modelling", "Update,Specification,GhostLinks"},
    {"DCH_31", 3, 0, 1, 1, "Solid Modelling", "GhostLinks,Specification"},
    {"DCH_32", 2, 1, 1, 1, "Solid Modelling", "Update,Specification"},

    // Sketching: profiles, geometry and sketch supports
    {"SKT_0", 1, 1, 0, 0, "Sketching", "Specification"},
    {"SKT_1", 1, 1, 0, 0, "Sketching", "Specification,Update"},
    {"SKT_2", 2, 0, 1, 1, "Sketching", "Specification"},
    {"SKT_3", 2, 1, 1, 1, "Sketching", "Update,Specification"},
    {"SKT_4", 2, 0, 1, 1, "Sketching", "PCS,Specification"},
    {"SKT_6", 1, 1, 0, 0, "Sketching", "GhostLinks,Specification"},
    {"SKT_7", 2, 1, 0, 0, "Sketching", "GhostLinks,Specification"},
    {"SKT_8", 2, 0, 1, 1, "Sketching", "Specification,GhostLinks,Update"},
    {"SKT_9", 2, 0, 1, 1, "Sketching", "Specification"},
    {"SKT_10", 1, 1, 1, 1, "Sketching", "Specification"},
    {"SKT_11", 2, 1, 1, 1, "Sketching", "GhostLinks,Specification"},
    {"SKT_12", 2, 0, 1, 1, "Sketching", "Specification"},
    {"SKT_14", 3, 1, 0, 0, "Sketching", "Specification"},
    {"SKT_15", 1, 1, 0, 0, "Sketching", "Specification"},
    {"SKT_16", 0, 1, 0, 0, "Sketching", "GhostLinks,Specification"},
    {"SKT_18", 3, 0, 1, 1, "Sketching", "Update,Specification"},
    {"SKT_19", 3, 0, 1, 1, "Sketching", "Specification,Update"},
    {"SKT_20", 2, 1, 0, 0, "Sketching", "Specification"},

    // Sketching: geometric and dimensional constraints
    {"CST_1", 2, 0, 1, 1, "Sketching", "Specification"},
    {"CST_2", 2, 0, 1, 1, "Sketching", "GhostLinks,Specification"},
    {"CST_4", 1, 1, 0, 0, "Sketching", "GhostLinks,Specification"},
    {"CST_5", 2, 0, 1, 1, "Sketching", "Specification,Update"},
    {"CST_6", 2, 0, 1, 1, "Sketching", "GhostLinks,Specification"},
    {"CST_7", 2, 1, 1, 1, "Sketching", "GhostLinks,Specification"},
    {"CST_9", 1, 0, 1, 1, "Sketching", "PCS,Specification"},

    // Analysis: meshes, loads, restraints and solutions
    {"ANL_0", 3, 1, 0, 0, "Analysis", "Update,Specification"},
    {"ANL_1", 2, 1, 0, 0, "Analysis", "Specification"},
    {"ANL_3", 1, 1, 0, 0, "Analysis", "Specification"},
    {"ANL_4", 3, 0, 1, 1, "Analysis", "Specification"},
    {"ANL_5", 2, 0, 1, 1, "Analysis", "Update,Specification"},
    {"ANL_7", 1, 1, 0, 0, "Analysis", "Specification"},
    {"ANL_9", 1, 0, 1, 1, "Analysis", "Update,Specification"},
    {"ANL_10", 1, 1, 1, 1, "Analysis", "PCS,Specification"},

    // Drafting: sheets, views and dress-up
    {"DRW_0", 1, 1, 0, 0, "Drafting", "Specification"},
    {"DRW_1", 2, 0, 1, 1, "Drafting", "Specification"},
    {"DRW_2", 2, 1, 0, 0, "Drafting", "Update,GhostLinks,Specification"},
    {"DRW_3", 2, 0, 1, 1, "Drafting", "Specification"},
    {"DRW_4", 1, 1, 0, 0, "Drafting", "Specification"},
    {"DRW_5", 2, 0, 1, 1, "Drafting", "GhostLinks,Specification"},
    {"DRW_7", 2, 0, 1, 1, "Drafting", "Specification,Update"},
    {"DRW_8", 1, 1, 0, 0, "Drafting", "PCS,Specification"},
    {"DRW_9", 3, 1, 0, 0, "Drafting", "Specification,GhostLinks"},
    {"DRW_10", 3, 1, 0, 0, "Drafting", "Specification"},
    {"DRW_11", 2, 1, 0, 0, "Drafting", "Specification"},
    {"DRW_13", 2, 1, 0, 0, "Drafting", "GhostLinks,Specification"},
    {"DRW_15", 3, 1, 0, 0, "Drafting", "Specification,PCS"},
    {"DRW_16", 2, 0, 0, 0, "Drafting", "Specification"},

    // Drafting: dimension and annotation creation
    {"DCR_0", 1, 0, 1, 1, "Drafting", "Specification,Update,GhostLinks"},
    {"DCR_1", 1, 0, 1, 1, "Drafting", "PCS,Update,Specification"},
    {"DCR_2", 3, 1, 0, 0, "Drafting", "LinksMngt,Specification"},
    {"DCR_5", 2, 0, 1, 1, "Drafting", "Specification"},
    {"DCR_6", 1, 0, 1, 1, "Drafting", "GhostLinks,Specification"},
    {"DCR_8", 2, 0, 1, 1, "Drafting", "Specification"},

    // Drafting: area fills and patterns
    {"DWP_0", 1, 1, 1, 1, "Drafting", "Update,Specification"},
    {"DWP_2", 3, 0, 1, 1, "Drafting", "Specification"},
    {"DWP_3", 1, 0, 1, 1, "Drafting", "GhostLinks,Specification"},
    {"DWP_5", 2, 1, 0, 0, "Drafting", "GhostLinks,Specification,Update"},
    {"DWP_7", 1, 1, 1, 1, "Drafting", "GhostLinks,Specification"},

    // Drafting: hidden line removal of generated views
    {"HLV_0", 1, 1, 0, 0, "Drafting", "Specification"},
    {"HLV_1", 2, 0, 1, 1, "Drafting", "Specification"},
    {"HLV_2", 1, 1, 0, 0, "Drafting", "Specification"},
    {"HLV_3", 2, 1, 0, 0, "Drafting", "Update,Specification"},
    {"HLV_7", 3, 0, 1, 1, "Drafting", "GhostLinks,Specification"},

    // Assembly: assembly constraints and features
    {"ASM_0", 2, 1, 0, 0, "Assembly Modelling", "Specification"},
    {"ASM_2", 3, 1, 0, 0, "Assembly Modelling", "Update,Specification"},
    {"ASM_3", 2, 0, 1, 1, "Assembly Modelling", "Specification"},
    {"ASM_5", 1, 1, 0, 0, "Assembly Modelling", "Specification"},
    {"ASM_6", 2, 1, 0, 1, "Assembly Modelling", "Specification,GhostLinks"},
    {"ASM_7", 2, 0, 1, 1, "Assembly Modelling", "Specification"},
    {"ASM_8", 2, 0, 1, 1, "Assembly Modelling", "GhostLinks,Specification"},
    {"ASM_9", 1, 1, 0, 0, "Assembly Modelling", "GhostLinks,Specification"},
    {"ASM_10", 1, 0, 1, 1, "Assembly Modelling", "Specification,LinksMngt,Update"},
    {"ASM_11", 1, 1, 0, 0, "Assembly Modelling", "GhostLinks,Specification"},

    // Shape design: wireframe, surfaces and operations
    {"SRF_0", 3, 1, 1, 1, "Surface Modelling", "Specification,LinksMngt"},
    {"SRF_1", 2, 1, 0, 0, "Surface Modelling", "GhostLinks,Specification"},
    {"SRF_2", 1, 1, 0, 0, "Surface Modelling", "Update,Specification"},
    {"SRF_4", 3, 1, 1, 1, "Surface Modelling", "Update,Specification"},
    {"SRF_5", 2, 1, 0, 0, "Surface Modelling", "Update,GhostLinks,Specification"},
    {"SRF_6", 2, 1, 0, 0, "Surface Modelling", "Specification"},
    {"SRF_7", 2, 0, 1, 1, "Surface Modelling", "Specification"},
    {"SRF_8", 3, 1, 0, 1, "Surface Modelling", "Specification"},
    {"SRF_10", 2, 1, 0, 0, "Surface Modelling", "Update,Specification"},
    {"SRF_11", 1, 0, 1, 1, "Surface Modelling", "Specification"},
    {"SRF_12", 1, 1, 0, 0, "Surface Modelling", "Specification"},
    {"SRF_14", 3, 1, 0, 0, "Surface Modelling", "Specification"},
    {"SRF_15", 2, 1, 0, 0, "Surface Modelling", "Specification"},
    {"SRF_16", 2, 0, 1, 1, "Surface Modelling", "GhostLinks,Specification"},
    {"SRF_17", 3, 1, 1, 1, "Surface Modelling", "Specification"},
    {"SRF_18", 2, 1, 0, 0, "Surface Modelling", "PCS,Specification"},

    // Wireframe and surface modelling
    {"WFS_2", 2, 1, 0, 0, "Wireframe Modelling", "Specification,GhostLinks"},
    {"WFS_3", 2, 1, 0, 0, "Wireframe Modelling", "Update,GhostLinks,Specification"},
    {"WFS_4", 1, 1, 1, 1, "Wireframe Modelling", "GhostLinks,Specification"},
    {"WFS_5", 1, 1, 0, 0, "Wireframe Modelling", "GhostLinks,Specification"},
    {"WFS_6", 3, 1, 0, 0, "Wireframe Modelling", "Update,GhostLinks,Specification"},

    // Sheet metal: walls, bends and stampings
    {"SMD_1", 1, 0, 1, 1, "Sheet Metal", "Specification"},
    {"SMD_4", 3, 0, 1, 1, "Sheet Metal", "Specification"},
    {"SMD_5", 1, 1, 0, 0, "Sheet Metal", "Update,Specification"},
    {"SMD_6", 3, 1, 0, 0, "Sheet Metal", "GhostLinks,Specification,Update"},
    {"SMD_7", 2, 0, 1, 1, "Sheet Metal", "Specification,LinksMngt"},
    {"SMD_8", 1, 1, 0, 0, "Sheet Metal", "GhostLinks,Geometry"},

    // Functional tolerancing and 3D annotations
    {"FTA_2", 2, 1, 0, 0, "Tolerancing", "Specification"},
    {"FTA_3", 1, 0, 1, 1, "Tolerancing", "PCS,Specification"},
    {"FTA_4", 1, 1, 0, 0, "Tolerancing", "GhostLinks,Specification"},
    {"FTA_5", 3, 1, 1, 1, "Tolerancing", "Update,GhostLinks,Specification"},

    // Structures: members, plates and sections
    {"STR_2", 2, 1, 0, 0, "Steel Structures", "Update,Specification"},
    {"STR_4", 1, 1, 0, 0, "Steel Structures", "Specification,Update"},
    {"STR_5", 2, 1, 1, 1, "Steel Structures", "Specification"},

    // Mould tooling: mould bases and components
    {"MTD_0", 3, 0, 1, 1, "Mould Tooling", "GhostLinks,Specification"},
    {"MTD_1", 3, 1, 0, 0, "Mould Tooling", "Specification"},

    // Welding: weld beads and joints
    {"WLD_0", 2, 1, 0, 0, "Welding", "Specification,GhostLinks,Update"},

    // Composites: plies, stacking and zones
    {"CMP_0", 3, 0, 1, 1, "Composites", "PCS,Update,Specification"},
    {"CMP_1", 3, 0, 1, 1, "Composites", "Specification"},
    {"CMP_2", 1, 0, 1, 1, "Composites", "GhostLinks,PCS,Specification"},

    // Electrical harness: bundles and branch points
    {"EHI_3", 1, 0, 1, 1, "Wire Harness", "PCS,Specification"},
    {"EHI_4", 2, 1, 0, 0, "Wire Harness", "Specification,GhostLinks"},

    // Measuring: persistent measures
    {"MEA_0", 3, 0, 1, 1, "Measure", "Specification"},
    {"MEA_3", 3, 1, 1, 1, "Measure", "PCS,Specification"},
    {"MEA_5", 2, 1, 0, 0, "Measure", "Update,Specification"},
    {"MEA_6", 2, 1, 0, 0, "Measure", "Update,Specification"},

    // Repair of imported geometry
    {"HLA_1", 2, 1, 0, 0, "Geometry Repair", "Specification"},
    {"HLA_3", 3, 1, 1, 1, "Geometry Repair", "Specification"},
    {"HLA_4", 2, 1, 0, 0, "Geometry Repair", "Specification"},

    // Design review: sections, clashes and annotated views
    {"DRV_0", 2, 0, 1, 1, "Design Review", "GhostLinks,Update"},
    {"DRV_2", 1, 0, 1, 1, "Design Review", "Specification,GhostLinks"},
    {"DRV_5", 3, 1, 1, 1, "Design Review", "GhostLinks,Specification"},

    // Kinematics: mechanisms, joints and simulations
    {"KIN_0", 1, 1, 0, 0, "Kinematics", "Update,Specification"},
    {"KIN_1", 3, 1, 0, 0, "Kinematics", "GhostLinks,Update,Specification"},

    // Annotations: texts, flag notes and captures
    {"ANN_0", 3, 1, 0, 0, "Annotations", "Specification"},
    {"ANN_1", 2, 0, 1, 1, "Annotations", "Update,GhostLinks,Specification"},
    {"ANN_4", 3, 1, 0, 0, "Annotations", "Specification,GhostLinks,PCS"},
    {"ANN_5", 3, 0, 1, 1, "Annotations", "Specification"},

    // Catalogues: chapters, families and references
    {"CTL_0", 1, 1, 0, 0, "Part Libraries", "Specification"},

    // Materials: material libraries and applied materials
    {"MAT_2", 3, 0, 1, 1, "Materials", "GhostLinks,Specification"},

    // Rendering: lights, textures and environments
    {"RND_1", 3, 1, 1, 1, "Rendering", "Update,Specification"},

    // Machining: operations, tools and programs
    {"NCM_1", 2, 0, 1, 1, "Machining", "Specification"},
    {"NCM_4", 3, 1, 0, 0, "Machining", "Specification,Update"},

    // User-defined feature templates and their instances
    {"FMD_1", 3, 0, 1, 1, "Feature Modelling", "GhostLinks,Specification"},
    {"FMD_2", 3, 1, 0, 0, "Feature Modelling", "Specification"},
    {"FMD_5", 2, 1, 0, 0, "Feature Modelling", "Update,Specification"},

    // Free-form shape modelling: subdivision surfaces
    {"IMS_0", 1, 1, 0, 0, "Freeform Sculpting", "Specification"},
    {"IMS_4", 2, 0, 1, 1, "Freeform Sculpting", "Specification"},
};
// clang-format on

const int kCheckRepMainTableSize =
    static_cast<int>(sizeof(kCheckRepMainTable) / sizeof(kCheckRepMainTable[0]));

// PDS_3: applies to "TARVIN5" only while the test extension is enabled.
const int kCheckRepConditionalTarvin5Row = 86;

// Rows that exist only while the test extension is enabled. New codes carry the "forUTK" tag;
// the last rows repeat main-table codes with other severity, repositories and tags.
// clang-format off
const CheckRepStaticRow kCheckRepTestExtension[] = {
    // Codes reserved for unit tests
    {"PDS_35", 2, 1, 1, 1, "Solid Modelling", "forUTK,Specification"},
    {"SKT_33", 1, 1, 1, 1, "Sketching", "Specification,forUTK"},
    {"SRF_34", 3, 1, 1, 1, "Surface Modelling", "forUTK"},
    {"DRW_35", 2, 1, 1, 1, "Drafting", "Update,forUTK,Specification"},
    {"KNR_31", 0, 1, 1, 1, "Knowledge Rules", "forUTK,GhostLinks"},
    {"TPO_32", 1, 1, 1, 1, "Topology", "forUTK,Specification"},
    {"ASM_30", 3, 1, 1, 1, "Assembly Modelling", "PCS,forUTK"},

    // Overrides of main-table codes
    {"DOC_3", 3, 0, 1, 1, "Check and Clean", "Update,Specification"},
    {"DOC_4", 2, 0, 1, 1, "Check and Clean", "Specification,PCS"},
    {"PDF_0", 2, 0, 1, 1, "Solid Modelling", "LinksMngt,Specification"},
};
// clang-format on

const int kCheckRepTestExtensionSize =
    static_cast<int>(sizeof(kCheckRepTestExtension) / sizeof(kCheckRepTestExtension[0]));

// clang-format off
// Tier 1: object, feature and aggregation modelling that every other domain builds on.
const char* const kCheckRepDomainTier1[] = {
    "Object Modelling",
    "Specification Modelling",
    "Aggregation",
    nullptr,
};

// Tier 2: topology, naming, knowledge and product structure built on tier 1.
const char* const kCheckRepDomainTier2[] = {
    "Topology",
    "Generic Naming",
    "Knowledge Rules",
    "Product Structure",
    nullptr,
};

// Tier 3: mechanical, sketch, analysis and drafting modelling.
const char* const kCheckRepDomainTier3[] = {
    "Solid Modelling",
    "Sketching",
    "Analysis",
    "Drafting",
    nullptr,
};

// Tier 4: application domains, cleaned last. Piping owns no code yet.
const char* const kCheckRepDomainTier4[] = {
    "Assembly Modelling",
    "Surface Modelling",
    "Wireframe Modelling",
    "Sheet Metal",
    "Tolerancing",
    "Steel Structures",
    "Mould Tooling",
    "Welding",
    "Composites",
    "Wire Harness",
    "Piping",
    nullptr,
};
// clang-format on

}  // namespace zax_cln_internal
