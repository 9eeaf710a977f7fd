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
    {"OBM_0", 3, 0, 1, 1, "Object Modeler", "GhostLinks,Specification"},
    {"OBM_2", 3, 1, 1, 1, "Object Modeler", "GhostLinks,PCS,Specification"},
    {"OBM_3", 2, 1, 0, 0, "Object Modeler", "Specification"},
    {"OBM_4", 2, 0, 1, 1, "Object Modeler", "Specification"},
    {"OBM_5", 2, 0, 1, 1, "Object Modeler", "GhostLinks,Specification"},
    {"OBM_6", 3, 0, 1, 1, "Object Modeler", "Specification"},
    {"OBM_8", 2, 0, 1, 1, "Object Modeler", "Specification,GhostLinks"},
    {"OBM_9", 2, 1, 0, 0, "Object Modeler", "Specification"},
    {"OBM_10", 1, 1, 0, 0, "Object Modeler", "Update,GhostLinks,Specification"},
    {"OBM_11", 3, 1, 0, 0, "Object Modeler", "Update,Specification"},
    {"OBM_13", 1, 1, 0, 0, "Object Modeler", "Specification"},

    // Feature modelling core: feature attributes, links and the update graph
    {"SPM_0", 3, 0, 1, 1, "Specification Modeler", "Specification"},
    {"SPM_1", 2, 0, 1, 1, "Specification Modeler", "Specification,PCS"},
    {"SPM_2", 2, 0, 1, 1, "Specification Modeler", "PCS,GhostLinks,Specification"},
    {"SPM_3", 1, 0, 1, 1, "Specification Modeler", "GhostLinks,Specification"},
    {"SPM_4", 2, 1, 0, 0, "Specification Modeler", "Academia,Specification"},
    {"SPM_5", 2, 0, 1, 1, "Specification Modeler", "PCS,GhostLinks,Specification"},
    {"SPM_6", 2, 1, 1, 1, "Specification Modeler", "Update,GhostLinks,Specification"},
    {"SPM_7", 2, 0, 1, 1, "Specification Modeler", "Specification,PCS"},
    {"SPM_8", 2, 1, 0, 0, "Specification Modeler", "Update,Specification"},
    {"SPM_9", 1, 1, 1, 1, "Specification Modeler", "Specification,Update"},
    {"SPM_11", 1, 1, 0, 0, "Specification Modeler", "Specification"},
    {"SPM_13", 3, 0, 1, 1, "Specification Modeler", "GhostLinks,Specification"},
    {"SPM_14", 1, 1, 0, 0, "Specification Modeler", "Specification"},
    {"SPM_15", 3, 1, 0, 0, "Specification Modeler", "Specification"},
    {"SPM_16", 2, 0, 1, 1, "Specification Modeler", "PCS,Update,GhostLinks,Specification"},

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
    {"KWE_0", 2, 1, 0, 0, "Knowledgeware", "Specification"},
    {"KWE_1", 1, 1, 0, 0, "Knowledgeware", "Specification,Update"},
    {"KWE_3", 2, 1, 1, 1, "Knowledgeware", "Specification"},
    {"KWE_6", 1, 1, 0, 0, "Knowledgeware", "Specification"},
    {"KWE_7", 1, 1, 1, 1, "Knowledgeware", "Specification,PCS"},
    {"KWE_8", 2, 1, 0, 0, "Knowledgeware", "Specification"},
    {"KWE_9", 1, 0, 1, 1, "Knowledgeware", "Specification"},
    {"KWE_10", 2, 1, 0, 0, "Knowledgeware", "Specification,GhostLinks"},
    {"KWE_11", 2, 1, 1, 1, "Knowledgeware", "GhostLinks,Specification"},
    {"KWE_12", 3, 1, 0, 0, "Knowledgeware", "Specification"},
    {"KWE_13", 1, 1, 0, 0, "Knowledgeware", "GhostLinks,Specification"},
    {"KWE_14", 1, 1, 0, 0, "Knowledgeware", "Specification"},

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
    {"PDS_0", 1, 0, 1, 1, "Part Design", "Specification"},
    {"PDS_1", 2, 0, 1, 1, "Part Design", "Specification"},
    {"PDS_2", 2, 1, 0, 0, "Part Design", "Specification"},
    {"PDS_3", 2, 1, 0, 1, "Part Design", "PCS,Specification"},
    {"PDS_5", 3, 1, 0, 0, "Part Design", "Specification,Update"},
    {"PDS_6", 3, 0, 1, 1, "Part Design", "Specification"},
    {"PDS_7", 2, 0, 1, 1, "Part Design", "Specification"},
    {"PDS_8", 2, 1, 0, 0, "Part Design", "GhostLinks,Specification"},
    {"PDS_9", 3, 1, 0, 0, "Part Design", "GhostLinks,Specification"},
    {"PDS_10", 1, 0, 1, 1, "Part Design", "Specification"},
    {"PDS_11", 2, 1, 1, 1, "Part Design", "Specification,Update"},
    {"PDS_12", 2, 1, 0, 0, "Part Design", "GhostLinks,Specification"},
    {"PDS_13", 1, 1, 1, 1, "Part Design", "GhostLinks,Specification"},
    {"PDS_15", 1, 0, 1, 1, "Part Design", "Specification"},
    {"PDS_16", 3, 1, 0, 0, "Part Design", "Specification"},
    {"PDS_17", 1, 0, 1, 1, "Part Design", "Specification"},
    {"PDS_18", 3, 0, 1, 1, "Part Design", "Specification,GhostLinks"},
    {"PDS_19", 2, 0, 1, 1, "Part Design", "Specification"},
    {"PDS_20", 1, 1, 0, 0, "Part Design", "GhostLinks,Specification"},
    {"PDS_21", 3, 0, 1, 1, "Part Design", "Specification"},
    {"PDS_22", 1, 0, 1, 1, "Part Design", "Specification,GhostLinks,PCS"},
    {"PDS_23", 2, 1, 0, 0, "Part Design", "Update,Specification"},
    {"PDS_24", 3, 0, 1, 1, "Part Design", "PCS,Specification"},
    {"PDS_25", 3, 1, 0, 0, "Part Design", "GhostLinks,Specification"},
    {"PDS_26", 2, 1, 0, 0, "Part Design", "Specification"},
    {"PDS_28", 2, 1, 0, 0, "Part Design", "Specification,Update"},
    {"PDS_29", 2, 1, 0, 0, "Part Design", "Update,Specification"},
    {"PDS_30", 1, 0, 1, 1, "Part Design", "Specification"},
    {"PDS_31", 2, 0, 1, 1, "Part Design", "GhostLinks,Specification,Update"},
    {"PDS_32", 1, 1, 1, 1, "Part Design", "Specification"},
    {"PDS_33", 1, 0, 1, 1, "Part Design", "Specification"},
    {"PDS_34", 2, 1, 0, 0, "Part Design", "Specification"},

    // Solid modelling: transformation and pattern features
    {"PDF_0", 1, 1, 0, 0, "Part Design", "GhostLinks,Specification"},
    {"PDF_1", 1, 1, 0, 0, "Part Design", "Specification"},
    {"PDF_2", 1, 1, 0, 0, "Part Design", "Specification"},
    {"PDF_3", 1, 1, 0, 0, "Part Design", "Specification,Update"},
    {"PDF_4", 2, 0, 1, 1, "Part Design", "Specification"},
    {"PDF_5", 3, 1, 0, 0, "Part Design", "Specification"},
    {"PDF_6", 3, 1, 0, 0, "Part Design", "Specification"},
    {"PDF_7", 3, 1, 0, 0, "Part Design", "Update,Specification"},
    {"PDF_8", 3, 1, 1, 1, "Part Design", "Specification"},
    {"PDF_9", 2, 1, 1, 1, "Part Design", "Specification,PCS"},
    {"PDF_10", 1, 1, 1, 1, "Part Design", "GhostLinks,Specification"},
    {"PDF_11", 2, 1, 1, 1, "Part Design", "Specification"},
    {"PDF_13", 2, 0, 1, 1, "Part Design", "LinksMngt,Specification"},
    {"PDF_14", 3, 1, 1, 1, "Part Design", "Update,Specification"},
    {"PDF_15", 3, 0, 1, 1, "Part Design", "Specification,GhostLinks,Update"},
    {"PDF_16", 2, 1, 0, 0, "Part Design", "GhostLinks,Specification"},
    {"PDF_17", 3, 1, 0, 0, "Part Design", "Update,Specification"},
    {"PDF_18", 3, 0, 1, 1, "Part Design", "Specification"},
    {"PDF_19", 1, 1, 0, 0, "Part Design", "Specification"},
    {"PDF_20", 1, 1, 0, 0, "Part Design", "GhostLinks,Specification"},
    {"PDF_23", 3, 1, 0, 0, "Part Design", "Specification"},
    {"PDF_24", 1, 0, 1, 1, "Part Design", "Specification"},
    {"PDF_25", 3, 0, 1, 1, "Part Design", "Specification"},
    {"PDF_26", 3, 0, 1, 1, "Part Design", "Update,Specification"},
    {"PDF_27", 2, 0, 1, 1, "Part Design", "GhostLinks,Specification"},
    {"PDF_28", 2, 1, 0, 0, "Part Design", "Update,Specification"},
    {"PDF_29", 2, 1, 0, 0, "Part Design", "Specification"},
    {"PDF_30", 3, 1, 0, 0, "Part Design", "Specification"},
    {"PDF_31", 2, 1, 0, 0, "Part Design", "Specification"},
    {"PDF_32", 2, 0, 1, 1, "Part Design", "Update,GhostLinks,Specification"},
    {"PDF_33", 3, 0, 1, 1, "Part Design", "Specification"},

    // Solid modelling: dress-up features (chamfers, fillets, drafts, shells)
    {"DCH_0", 2, 0, 1, 1, "Part Design", "GhostLinks,Specification"},
    {"DCH_1", 2, 0, 1, 1, "Part Design", "Specification"},
    {"DCH_2", 1, 1, 0, 0, "Part Design", "Specification"},
    {"DCH_4", 1, 1, 0, 0, "Part Design", "Specification"},
    {"DCH_5", 2, 1, 1, 1, "Part Design", "Update,GhostLinks,Specification"},
    {"DCH_6", 3, 0, 1, 1, "Part Design", "Specification"},
    {"DCH_7", 1, 0, 1, 1, "Part Design", "Specification"},
    {"DCH_8", 1, 1, 0, 0, "Part Design", "Specification,GhostLinks,Update,PCS"},
    {"DCH_9", 2, 1, 1, 1, "Part Design", "PCS,Specification"},
    {"DCH_10", 2, 1, 0, 0, "Part Design", "Specification,Update"},
    {"DCH_11", 3, 1, 1, 1, "Part Design", "GhostLinks,Specification"},
    {"DCH_13", 2, 0, 1, 1, "Part Design", "Specification"},
    {"DCH_14", 1, 1, 0, 0, "Part Design", "Specification,PCS"},
    {"DCH_15", 2, 1, 1, 1, "Part Design", "GhostLinks,Specification"},
    {"DCH_16", 1, 1, 0, 0, "Part Design", "Specification"},
    {"DCH_17", 2, 1, 0, 0, "Part Design", "GhostLinks,Specification"},
    {"DCH_18", 2, 1, 0, 0, "Part Design", "Specification,Update"},
    {"DCH_19", 2, 1, 0, 0, "Part Design", "Specification"},
    {"DCH_20", 1, 1, 0, 0, "Part Design", "Specification"},
    {"DCH_21", 3, 0, 1, 1, "Part Design", "GhostLinks,Specification"},
    {"DCH_22", 1, 0, 1, 1, "Part Design", "GhostLinks,PCS,Specification,Update"},
    {"DCH_23", 1, 1, 1, 1, "Part Design", "GhostLinks,Specification"},
    {"DCH_24", 2, 0, 1, 1, "Part Design", "Specification"},
    {"DCH_25", 2, 0, 1, 1, "Part Design", "Specification"},
    {"DCH_26", 2, 1, 0, 0, "Part Design", "Specification"},
    {"DCH_28", 1, 0, 1, 1, "Part Design", "Update,Specification"},
    {"DCH_29", 3, 1, 0, 0, "Part Design", "Specification"},
    {"DCH_30", 3, 1, 0, 0, "Part Design", "Update,Specification,GhostLinks"},
    {"DCH_31", 3, 0, 1, 1, "Part Design", "GhostLinks,Specification"},
    {"DCH_32", 2, 1, 1, 1, "Part Design", "Update,Specification"},

    // Sketching: profiles, geometry and sketch supports
    {"SKT_0", 1, 1, 0, 0, "Sketcher", "Specification"},
    {"SKT_1", 1, 1, 0, 0, "Sketcher", "Specification,Update"},
    {"SKT_2", 2, 0, 1, 1, "Sketcher", "Specification"},
    {"SKT_3", 2, 1, 1, 1, "Sketcher", "Update,Specification"},
    {"SKT_4", 2, 0, 1, 1, "Sketcher", "PCS,Specification"},
    {"SKT_6", 1, 1, 0, 0, "Sketcher", "GhostLinks,Specification"},
    {"SKT_7", 2, 1, 0, 0, "Sketcher", "GhostLinks,Specification"},
    {"SKT_8", 2, 0, 1, 1, "Sketcher", "Specification,GhostLinks,Update"},
    {"SKT_9", 2, 0, 1, 1, "Sketcher", "Specification"},
    {"SKT_10", 1, 1, 1, 1, "Sketcher", "Specification"},
    {"SKT_11", 2, 1, 1, 1, "Sketcher", "GhostLinks,Specification"},
    {"SKT_12", 2, 0, 1, 1, "Sketcher", "Specification"},
    {"SKT_14", 3, 1, 0, 0, "Sketcher", "Specification"},
    {"SKT_15", 1, 1, 0, 0, "Sketcher", "Specification"},
    {"SKT_16", 0, 1, 0, 0, "Sketcher", "GhostLinks,Specification"},
    {"SKT_18", 3, 0, 1, 1, "Sketcher", "Update,Specification"},
    {"SKT_19", 3, 0, 1, 1, "Sketcher", "Specification,Update"},
    {"SKT_20", 2, 1, 0, 0, "Sketcher", "Specification"},

    // Sketching: geometric and dimensional constraints
    {"CST_1", 2, 0, 1, 1, "Sketcher", "Specification"},
    {"CST_2", 2, 0, 1, 1, "Sketcher", "GhostLinks,Specification"},
    {"CST_4", 1, 1, 0, 0, "Sketcher", "GhostLinks,Specification"},
    {"CST_5", 2, 0, 1, 1, "Sketcher", "Specification,Update"},
    {"CST_6", 2, 0, 1, 1, "Sketcher", "GhostLinks,Specification"},
    {"CST_7", 2, 1, 1, 1, "Sketcher", "GhostLinks,Specification"},
    {"CST_9", 1, 0, 1, 1, "Sketcher", "PCS,Specification"},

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
    {"ASM_0", 2, 1, 0, 0, "Assembly Design", "Specification"},
    {"ASM_2", 3, 1, 0, 0, "Assembly Design", "Update,Specification"},
    {"ASM_3", 2, 0, 1, 1, "Assembly Design", "Specification"},
    {"ASM_5", 1, 1, 0, 0, "Assembly Design", "Specification"},
    {"ASM_6", 2, 1, 0, 1, "Assembly Design", "Specification,GhostLinks"},
    {"ASM_7", 2, 0, 1, 1, "Assembly Design", "Specification"},
    {"ASM_8", 2, 0, 1, 1, "Assembly Design", "GhostLinks,Specification"},
    {"ASM_9", 1, 1, 0, 0, "Assembly Design", "GhostLinks,Specification"},
    {"ASM_10", 1, 0, 1, 1, "Assembly Design", "Specification,LinksMngt,Update"},
    {"ASM_11", 1, 1, 0, 0, "Assembly Design", "GhostLinks,Specification"},

    // Shape design: wireframe, surfaces and operations
    {"GSD_0", 3, 1, 1, 1, "Generative Shape Design", "Specification,LinksMngt"},
    {"GSD_1", 2, 1, 0, 0, "Generative Shape Design", "GhostLinks,Specification"},
    {"GSD_2", 1, 1, 0, 0, "Generative Shape Design", "Update,Specification"},
    {"GSD_4", 3, 1, 1, 1, "Generative Shape Design", "Update,Specification"},
    {"GSD_5", 2, 1, 0, 0, "Generative Shape Design", "Update,GhostLinks,Specification"},
    {"GSD_6", 2, 1, 0, 0, "Generative Shape Design", "Specification"},
    {"GSD_7", 2, 0, 1, 1, "Generative Shape Design", "Specification"},
    {"GSD_8", 3, 1, 0, 1, "Generative Shape Design", "Specification"},
    {"GSD_10", 2, 1, 0, 0, "Generative Shape Design", "Update,Specification"},
    {"GSD_11", 1, 0, 1, 1, "Generative Shape Design", "Specification"},
    {"GSD_12", 1, 1, 0, 0, "Generative Shape Design", "Specification"},
    {"GSD_14", 3, 1, 0, 0, "Generative Shape Design", "Specification"},
    {"GSD_15", 2, 1, 0, 0, "Generative Shape Design", "Specification"},
    {"GSD_16", 2, 0, 1, 1, "Generative Shape Design", "GhostLinks,Specification"},
    {"GSD_17", 3, 1, 1, 1, "Generative Shape Design", "Specification"},
    {"GSD_18", 2, 1, 0, 0, "Generative Shape Design", "PCS,Specification"},

    // Wireframe and surface modelling
    {"WFS_2", 2, 1, 0, 0, "Wireframe and Surface", "Specification,GhostLinks"},
    {"WFS_3", 2, 1, 0, 0, "Wireframe and Surface", "Update,GhostLinks,Specification"},
    {"WFS_4", 1, 1, 1, 1, "Wireframe and Surface", "GhostLinks,Specification"},
    {"WFS_5", 1, 1, 0, 0, "Wireframe and Surface", "GhostLinks,Specification"},
    {"WFS_6", 3, 1, 0, 0, "Wireframe and Surface", "Update,GhostLinks,Specification"},

    // Sheet metal: walls, bends and stampings
    {"SMD_1", 1, 0, 1, 1, "Sheet Metal Design", "Specification"},
    {"SMD_4", 3, 0, 1, 1, "Sheet Metal Design", "Specification"},
    {"SMD_5", 1, 1, 0, 0, "Sheet Metal Design", "Update,Specification"},
    {"SMD_6", 3, 1, 0, 0, "Sheet Metal Design", "GhostLinks,Specification,Update"},
    {"SMD_7", 2, 0, 1, 1, "Sheet Metal Design", "Specification,LinksMngt"},
    {"SMD_8", 1, 1, 0, 0, "Sheet Metal Design", "GhostLinks,Geometry"},

    // Functional tolerancing and 3D annotations
    {"FTA_2", 2, 1, 0, 0, "Functional Tolerancing", "Specification"},
    {"FTA_3", 1, 0, 1, 1, "Functional Tolerancing", "PCS,Specification"},
    {"FTA_4", 1, 1, 0, 0, "Functional Tolerancing", "GhostLinks,Specification"},
    {"FTA_5", 3, 1, 1, 1, "Functional Tolerancing", "Update,GhostLinks,Specification"},

    // Structures: members, plates and sections
    {"STR_2", 2, 1, 0, 0, "Structure Design", "Update,Specification"},
    {"STR_4", 1, 1, 0, 0, "Structure Design", "Specification,Update"},
    {"STR_5", 2, 1, 1, 1, "Structure Design", "Specification"},

    // Mould tooling: mould bases and components
    {"MTD_0", 3, 0, 1, 1, "Mold Tooling Design", "GhostLinks,Specification"},
    {"MTD_1", 3, 1, 0, 0, "Mold Tooling Design", "Specification"},

    // Welding: weld beads and joints
    {"WLD_0", 2, 1, 0, 0, "Weld Design", "Specification,GhostLinks,Update"},

    // Composites: plies, stacking and zones
    {"CMP_0", 3, 0, 1, 1, "Composites Design", "PCS,Update,Specification"},
    {"CMP_1", 3, 0, 1, 1, "Composites Design", "Specification"},
    {"CMP_2", 1, 0, 1, 1, "Composites Design", "GhostLinks,PCS,Specification"},

    // Electrical harness: bundles and branch points
    {"EHI_3", 1, 0, 1, 1, "Electrical Harness", "PCS,Specification"},
    {"EHI_4", 2, 1, 0, 0, "Electrical Harness", "Specification,GhostLinks"},

    // Measuring: persistent measures
    {"MEA_0", 3, 0, 1, 1, "Measure", "Specification"},
    {"MEA_3", 3, 1, 1, 1, "Measure", "PCS,Specification"},
    {"MEA_5", 2, 1, 0, 0, "Measure", "Update,Specification"},
    {"MEA_6", 2, 1, 0, 0, "Measure", "Update,Specification"},

    // Healing of imported geometry
    {"HLA_1", 2, 1, 0, 0, "Healing Assistant", "Specification"},
    {"HLA_3", 3, 1, 1, 1, "Healing Assistant", "Specification"},
    {"HLA_4", 2, 1, 0, 0, "Healing Assistant", "Specification"},

    // Digital mock-up: sections, clashes and annotated views
    {"DMU_0", 2, 0, 1, 1, "Digital Mockup", "GhostLinks,Update"},
    {"DMU_2", 1, 0, 1, 1, "Digital Mockup", "Specification,GhostLinks"},
    {"DMU_5", 3, 1, 1, 1, "Digital Mockup", "GhostLinks,Specification"},

    // Kinematics: mechanisms, joints and simulations
    {"KIN_0", 1, 1, 0, 0, "Kinematics", "Update,Specification"},
    {"KIN_1", 3, 1, 0, 0, "Kinematics", "GhostLinks,Update,Specification"},

    // Annotations: texts, flag notes and captures
    {"ANN_0", 3, 1, 0, 0, "Annotations", "Specification"},
    {"ANN_1", 2, 0, 1, 1, "Annotations", "Update,GhostLinks,Specification"},
    {"ANN_4", 3, 1, 0, 0, "Annotations", "Specification,GhostLinks,PCS"},
    {"ANN_5", 3, 0, 1, 1, "Annotations", "Specification"},

    // Catalogues: chapters, families and references
    {"CTL_0", 1, 1, 0, 0, "Catalog Editor", "Specification"},

    // Materials: material libraries and applied materials
    {"MAT_2", 3, 0, 1, 1, "Material Library", "GhostLinks,Specification"},

    // Rendering: lights, textures and environments
    {"RND_1", 3, 1, 1, 1, "Rendering", "Update,Specification"},

    // Machining: operations, tools and programs
    {"NCM_1", 2, 0, 1, 1, "Machining", "Specification"},
    {"NCM_4", 3, 1, 0, 0, "Machining", "Specification,Update"},

    // User-defined feature templates and their instances
    {"FMD_1", 3, 0, 1, 1, "Feature Modeler", "GhostLinks,Specification"},
    {"FMD_2", 3, 1, 0, 0, "Feature Modeler", "Specification"},
    {"FMD_5", 2, 1, 0, 0, "Feature Modeler", "Update,Specification"},

    // Free-form shape modelling: subdivision surfaces
    {"IMS_0", 1, 1, 0, 0, "Imagine and Shape", "Specification"},
    {"IMS_4", 2, 0, 1, 1, "Imagine and Shape", "Specification"},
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
    {"PDS_35", 2, 1, 1, 1, "Part Design", "forUTK,Specification"},
    {"SKT_33", 1, 1, 1, 1, "Sketcher", "Specification,forUTK"},
    {"GSD_34", 3, 1, 1, 1, "Generative Shape Design", "forUTK"},
    {"DRW_35", 2, 1, 1, 1, "Drafting", "Update,forUTK,Specification"},
    {"KWE_31", 0, 1, 1, 1, "Knowledgeware", "forUTK,GhostLinks"},
    {"TPO_32", 1, 1, 1, 1, "Topology", "forUTK,Specification"},
    {"ASM_30", 3, 1, 1, 1, "Assembly Design", "PCS,forUTK"},

    // Overrides of main-table codes
    {"DOC_3", 3, 0, 1, 1, "Check and Clean", "Update,Specification"},
    {"DOC_4", 2, 0, 1, 1, "Check and Clean", "Specification,PCS"},
    {"PDF_0", 2, 0, 1, 1, "Part Design", "LinksMngt,Specification"},
};
// clang-format on

const int kCheckRepTestExtensionSize =
    static_cast<int>(sizeof(kCheckRepTestExtension) / sizeof(kCheckRepTestExtension[0]));

// clang-format off
// Tier 1: object, feature and aggregation modelling that every other domain builds on.
const char* const kCheckRepDomainTier1[] = {
    "Object Modeler",
    "Specification Modeler",
    "Aggregation",
    nullptr,
};

// Tier 2: topology, naming, knowledge and product structure built on tier 1.
const char* const kCheckRepDomainTier2[] = {
    "Topology",
    "Generic Naming",
    "Knowledgeware",
    "Product Structure",
    nullptr,
};

// Tier 3: mechanical, sketch, analysis and drafting modelling.
const char* const kCheckRepDomainTier3[] = {
    "Part Design",
    "Sketcher",
    "Analysis",
    "Drafting",
    nullptr,
};

// Tier 4: application domains, cleaned last. Piping Design owns no code yet.
const char* const kCheckRepDomainTier4[] = {
    "Assembly Design",
    "Generative Shape Design",
    "Wireframe and Surface",
    "Sheet Metal Design",
    "Functional Tolerancing",
    "Structure Design",
    "Mold Tooling Design",
    "Weld Design",
    "Composites Design",
    "Electrical Harness",
    "Piping Design",
    nullptr,
};
// clang-format on

}  // namespace zax_cln_internal
