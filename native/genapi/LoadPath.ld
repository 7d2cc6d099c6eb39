/* The code that loading a description file runs, gathered in one place of
   the library: a process's first load then reads in a few contiguous pages
   of the library's code instead of pages spread over all of the engine's
   (each fault reads in a whole block around the page it needs). The engine's
   sources are compiled with a section per function (Dependencies.cmake);
   what is not named here stays where the default layout puts it. Names are
   the objects that serve loading alone (the loader, the XML tree, the name
   index and arena, the formula compiler), then patterns over the mangled
   names of what the other objects run for a load (every node's construction,
   Configure and Finish), and the library code they instantiate. */
SECTIONS
{
  .text.kestravon_load : {
    *genapi/Loader.cpp.o(.text .text._Z*)
    *genapi/XmlDocument.cpp.o(.text .text._Z*)
    *genapi/Element.cpp.o(.text .text._Z*)
    *genapi/TextParse.cpp.o(.text .text._Z*)
    *genapi/NameIndex.cpp.o(.text .text._Z*)
    *genapi/Arena.cpp.o(.text .text._Z*)
    *genapi/EnumTexts.cpp.o(.text .text._Z*)
    *genapi/FormulaInputs.cpp.o(.text .text._Z*)
    *genapi/formula/Compiler.cpp.o(.text .text._Z*)
    *genapi/formula/Tokenizer.cpp.o(.text .text._Z*)
    *genapi/formula/Literal.cpp.o(.text .text._Z*)
    *genapi/formula/OperatorTable.cpp.o(.text .text._Z*)
    *(.text._ZN9Kestravon6GenApi7NodeMapC*)
    *(.text._ZN9Kestravon6GenApi7NodeMap*LoadXML*)
    *(.text._ZN9Kestravon6GenApi6Detail6Loader*)
    *(.text._ZN9Kestravon6GenApi12_GLOBAL__N_1*Load*)
    *(.text._ZN9Kestravon6GenApi6Detail11NodeMapImplC*)
    *(.text._ZN9Kestravon6GenApi6Detail12LooksLikeZip*)
    *(.text._ZN9Kestravon6GenApi6Detail*Create*)
    *(.text._ZN9Kestravon6GenApi6Detail4NodeC*)
    *(.text._ZN9Kestravon6GenApi6Detail4NodenwE*)
    *(.text._ZN9Kestravon6GenApi6Detail*9Configure*)
    *(.text._ZN9Kestravon6GenApi6Detail*6Finish*)
    *(.text._ZNK9Kestravon6GenApi6Detail*13MaxKindLength*)
    *(.text._ZNK9Kestravon6GenApi6Detail*13LengthAllowed*)
    *(.text._ZNK9Kestravon6GenApi6Detail*14OwnCachingMode*)
    *(.text._ZN9Kestravon6GenApi7Formula7Program7Compile*)
    *(.text._ZN9Kestravon6GenApi7Formula7Scratch*)
    *genapi/*(.text._ZNSt* .text._ZNKSt* .text._ZSt*)
    *(.text._ZNSt7__cxx1112basic_string*)
  }
}
INSERT BEFORE .text;
